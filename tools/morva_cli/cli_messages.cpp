/*
 * Implements the secure encode and decode command and the replay message capture. Secure reads its
 * arguments, loads the Fendra component from the folder FendraFolder picks, wraps it in a
 * clsTwofish cipher, and enciphers or deciphers one line. AttachReplayMessages builds an Attached
 * object whose Messaging reads the engine's state and hooks and writes each line through a
 * PrintingView as category, tab, text. The Attached object must outlive the replay: Messaging
 * holds its view's address, and the send callback holds the engine by reference.
 */
#include "cli_messages.h"

#include <filesystem>

#include "core/program_folder.h"
#include "cp437.h"
#include "messaging/fendra_loader.h"
#include "messaging/message_center.h"
#include "messaging/message_codec.h"
#include "stream_engine.h"

namespace morva::cli {
namespace {

// The windows' lookup: the component of the program folder, else the one installed with the
// program (beside the executable, or its ../lib/morva).
std::string FendraFolder(const std::string& programFolder) {
    std::error_code ec;
    // The error_code overload makes an unreadable path count as absent instead of throwing, so the
    // lookup falls through to the installed copy.
    if (std::filesystem::exists(std::filesystem::path(programFolder) / FendraLibrary::kFileName, ec)) return programFolder;
    const std::filesystem::path installed = FindInstalledFile(ExecutableFolder(), FendraLibrary::kFileName);
    // With no installed copy the program folder is returned anyway, and the later Load of it
    // reports the failure.
    return installed.empty() ? programFolder : installed.parent_path().string();
}

// One line of output: line ends inside a posted text become spaces, those at its end go.
std::string OneLine(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    // Each inner CR or LF becomes its own space, so "a\r\nb\r\n" comes out as "a  b" with two
    // spaces.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    // The conversion comes last because CR and LF are the same single bytes in CP437.
    return Cp437ToUtf8(text);
}

// Visible always returns true, so Messaging always writes here; the third Write argument is
// ignored.
class PrintingView : public MessageCenterView {
public:
    explicit PrintingView(std::ostream& out) : out_(out) {}
    bool Visible() const override { return true; }
    void Write(int category, const std::string& text, const std::string&) override {
        out_ << category << '\t' << OneLine(text) << '\n';
    }

private:
    std::ostream& out_;
};

class Attached : public ReplayMessages {
public:
    Attached(StreamEngine& engine, std::ostream& out, const std::string& folder)
        : view_(out), messaging_(engine.State(), FendraLibrary::Load(FendraFolder(folder))) {
        messaging_.SetView(&view_);
        // The callback captures the engine by reference, so the engine must outlive this object.
        messaging_.Attach(engine.Hooks(), [&engine](const std::string& text) { engine.Send(text); });
    }

private:
    PrintingView view_;
    Messaging messaging_;
};

// Status 2 is the command line's bad-input status.
int Usage(std::ostream& err, const std::string& why) {
    err << "morva-cli: " << why << "\n";
    return 2;
}

}  // namespace

int Secure(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const std::string& programFolder) {
    if (args.size() < 2 || (args[1] != "encode" && args[1] != "decode"))
        return Usage(err, "secure needs encode or decode");
    const bool encode = args[1] == "encode";
    std::string key;
    bool keyGiven = false;
    std::vector<std::string> rest;
    // Options and the text may come in any order; a later --key replaces an earlier one.
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--key") {
            if (i + 1 >= args.size()) return Usage(err, "option --key needs a value");
            key = args[++i];
            keyGiven = true;
        } else {
            rest.push_back(args[i]);
        }
    }
    // An empty value such as --key "" counts as no key.
    if (!keyGiven || key.empty()) return Usage(err, "secure " + args[1] + " needs --key HEX");
    // Unquoted words arrive as separate arguments, so "secure encode --key K hello there" has two
    // and is refused.
    if (rest.size() != 1) return Usage(err, std::string("secure ") + args[1] + " needs exactly one " + (encode ? "TEXT" : "LINE"));

    const std::string folder = FendraFolder(programFolder);
    auto library = FendraLibrary::Load(folder);
    // A component that cannot be loaded is a run failure (1), not bad input (2).
    if (!library) {
        err << "morva-cli: the Twofish component cannot be loaded from " << folder << "\n";
        return 1;
    }
    clsTwofish cipher(library);
    if (encode) {
        const std::string text = Utf8ToCp437(rest[0]);
        // The limit applies after conversion, so a multi-byte UTF-8 character counts as one of the
        // 250.
        if (text.size() > 250) return Usage(err, "TEXT is longer than 250 characters");
        const auto line = EncipherMessage(cipher, key, text);
        if (!line) {
            err << "morva-cli: the text could not be enciphered\n";
            return 1;
        }
        out << *line << "\n";
        return 0;
    }
    // As the Message Center reads it: line ends decoded, then the text after the marker.
    const std::string line = DecodeLineEnds(Utf8ToCp437(rest[0]));
    const std::size_t m = line.find(secureMarker);
    if (m != std::string::npos) {
        // The payload starts one character past the marker; trailing CR, LF and spaces are trimmed
        // from its end.
        std::size_t start = m + secureMarker.size() + 1, end = line.size();
        while (end > start && (line[end - 1] == '\r' || line[end - 1] == '\n' || line[end - 1] == ' ')) --end;
        // An empty payload, or one that fails to decipher, falls through to the echo below.
        if (end > start) {
            if (const auto plain = DecipherPayload(cipher, key, std::string_view(line).substr(start, end - start))) {
                out << OneLine(*plain) << "\n";
                return 0;
            }
        }
    }
    // The argument is echoed exactly as given, before line-end decoding, with status 1.
    out << rest[0] << "\n";
    return 1;
}

std::unique_ptr<ReplayMessages> AttachReplayMessages(StreamEngine& engine, std::ostream& out,
                                                     const std::string& programFolder) {
    return std::make_unique<Attached>(engine, out, programFolder);
}

}  // namespace morva::cli
