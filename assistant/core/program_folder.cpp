/*
 * Finds the program folder and the installed files on Linux. CurrentFolderInputs gathers the
 * arguments, the executable's folder and the environment. ChooseProgramFolder picks from these.
 * PrepareProgramFolder then creates the chosen folder and seeds it with the template found by
 * FindInstalledFile.
 */
#include "program_folder.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace morva {

fs::path ChooseProgramFolder(const FolderInputs& in, const std::function<bool(const fs::path&)>& writable) {
    // The option is made absolute against the current directory and normalised. It is not checked
    // for existing or being writable.
    if (!in.folderOption.empty()) return fs::absolute(in.folderOption).lexically_normal();
    std::error_code ec;
    const fs::path& exe = in.executableFolder;
    // The executable's folder counts only when it holds the template and passes the writable test,
    // as a build tree can. Any other case falls through to the XDG location.
    if (!exe.empty() && fs::is_regular_file(exe / kTemplateFileName, ec) && writable(exe)) return exe;
    // XDG: a relative $XDG_DATA_HOME is invalid and is ignored.
    fs::path data = in.xdgDataHome;
    // With no HOME, the current directory stands in, which gives ./.local/share/morva.
    if (data.empty() || data.is_relative()) data = fs::path(in.home.empty() ? "." : in.home) / ".local" / "share";
    return data / "morva";
}

bool FolderWritable(const fs::path& folder) {
    std::error_code ec;
    // X_OK is required too, because creating a file inside a directory needs search permission as
    // well as write permission.
    return fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

fs::path FindInstalledFile(const fs::path& executableFolder, const std::string& name) {
    std::error_code ec;
    // The first match wins, so a file beside the executable is preferred over one in share or lib.
    for (const fs::path& dir : {executableFolder, executableFolder / ".." / "share" / "morva",
                                executableFolder / ".." / "lib" / "morva"}) {
        const fs::path candidate = (dir / name).lexically_normal();
        if (fs::exists(candidate, ec)) return candidate;
    }
    return {};
}

std::string PrepareProgramFolder(const fs::path& folder, const fs::path& executableFolder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) return "cannot create the program folder " + folder.string();
    const fs::path target = folder / kTemplateFileName;
    // An existing template is left as it is; copying happens only when the folder has none.
    if (fs::exists(target, ec)) return {};
    const fs::path source = FindInstalledFile(executableFolder, kTemplateFileName);
    if (source.empty()) return "the template " + std::string(kTemplateFileName) + " was not found beside " +
                               executableFolder.string() + " or in its ../share/morva";
    // Through a temporary name, so an interrupted copy never passes for the template.
    const fs::path temp = folder / (std::string(kTemplateFileName) + ".copying");
    // overwrite_existing replaces a leftover .copying file from an earlier interrupted copy.
    fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return "cannot copy the template into " + folder.string();
    }
    return {};
}

fs::path ExecutableFolder() {
    std::error_code ec;
    // /proc/self/exe names the binary even when it was started through a relative path. When it
    // cannot be read, the current directory is used.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : self.parent_path();
}

std::optional<std::string> FolderOption(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        // A "--folder" given as the last argument has no value and is skipped.
        if (args[i] == "--folder" && i + 1 < args.size()) return args[i + 1];
        // 9 is the length of "--folder=". A bare "--folder=" returns "", which ChooseProgramFolder
        // treats as not given.
        if (args[i].rfind("--folder=", 0) == 0) return args[i].substr(9);
    }
    return std::nullopt;
}

FolderInputs CurrentFolderInputs(const std::vector<std::string>& args) {
    FolderInputs in;
    in.folderOption = FolderOption(args).value_or("");
    in.executableFolder = ExecutableFolder();
    if (const char* x = std::getenv("XDG_DATA_HOME")) in.xdgDataHome = x;
    if (const char* h = std::getenv("HOME")) in.home = h;
    return in;
}

}  // namespace morva
