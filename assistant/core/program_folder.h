// Where the assistant keeps its data and where it finds the files it was installed with.
//
// The program folder holds the registry, the template game database, macros.ini and one folder
// per game. A program folder that can be written (the build's program folder, a copied one) is
// used in place; an installed program keeps its data under the XDG data folder instead.
// The files installed with the program (the template, the help pages, the Twofish component)
// are beside the executable in a program folder, else under <prefix>/share/morva and
// <prefix>/lib/morva.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace morva {

inline constexpr const char* kTemplateFileName = "MORVADataBase.mdb";

struct FolderInputs {
    std::string folderOption;  // --folder DIR; empty when not given
    std::filesystem::path executableFolder;
    std::string xdgDataHome;   // $XDG_DATA_HOME, may be empty
    std::string home;          // $HOME
};

// --folder DIR wins; then the executable's folder when it is a program folder (it holds the
// template) that can be written; else $XDG_DATA_HOME/morva, by default ~/.local/share/morva.
std::filesystem::path ChooseProgramFolder(
    const FolderInputs& in,
    const std::function<bool(const std::filesystem::path&)>& writable);

// True when a file can be created in the folder.
bool FolderWritable(const std::filesystem::path& folder);

// An installed file or folder by name: beside the executable, else in ../share/morva or
// ../lib/morva. Empty when none exists.
std::filesystem::path FindInstalledFile(const std::filesystem::path& executableFolder,
                                        const std::string& name);

// Makes the folder ready for a first start: creates it and copies the template into it when it
// has none. Returns an error text, empty on success.
std::string PrepareProgramFolder(const std::filesystem::path& folder,
                                 const std::filesystem::path& executableFolder);

// The folder of the running executable (from /proc/self/exe).
std::filesystem::path ExecutableFolder();

// The value of "--folder DIR" or "--folder=DIR" among the arguments, when given.
std::optional<std::string> FolderOption(const std::vector<std::string>& args);

// The inputs of the running program: its arguments, its folder and its environment.
FolderInputs CurrentFolderInputs(const std::vector<std::string>& args);

}  // namespace morva
