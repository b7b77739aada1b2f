// A stream engine wired to recording fakes: the socket keeps what was sent, the terminal what
// was shown, the user's side every label, title and message. Game databases are copies of the
// template in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "session/ci_telnet.h"
#include "session/session_ports.h"
#include "sqlite_db.h"
#include "stream_engine.h"

namespace morva::test {

namespace fs = std::filesystem;

// Binary mode keeps every byte as stored, so CR LF pairs and bytes above 127 in the captures reach
// the engine unchanged.
inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Capture names are resolved under MORVA_CAPTURES_DIR, a path the build defines.
inline fs::path Capture(const std::string& name) { return fs::path(MORVA_CAPTURES_DIR) / name; }

// A folder of its own for each instance, deleted with everything in it when the instance goes out
// of scope.
class TempDir {
public:
    TempDir() {
        // The process id keeps test processes running side by side apart, and this counter, shared
        // by every TempDir in the process, keeps two live instances in one process apart.
        static int n = 0;
        path_ = fs::temp_directory_path() /
                ("morva_stream_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        // Clears anything left at the same path by an earlier process that had the same id.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// A copy of the template game database.
inline std::string NewGameDatabase(const fs::path& folder) {
    const fs::path db = folder / "MORVADataBase.mdb";
    // With overwrite_existing, a second call for the same folder replaces the first copy, since
    // the file name is fixed.
    fs::copy_file(fs::path(MORVA_PROGRAM_DIR) / "MORVADataBase.mdb", db, fs::copy_options::overwrite_existing);
    return db.string();
}


// Each user-side call is kept in a public field for tests to read. Lists grow in call order, and
// MessageBox answers Ok whatever buttons are offered.
class RecordingUser : public UserSide {
public:
    void SetStatusLabel(const std::string& text) override { statusLabel = text; }
    void SetPanelValue(PanelLabel label, const PanelValue& value) override { panel[label] = value; }
    void SetStatusLine(const std::string& text) override { statusLine = text; }
    void SetMessageCenterTitle(const std::string& title) override { titles.push_back(title); }
    MessageAnswer MessageBox(const std::string& title, const std::string& text, MessageButtons,
                             MessageIcon) override {
        messages.push_back(title + ": " + text);
        return MessageAnswer::Ok;
    }
    void SetCaptureFile(const std::string& path) override { captureFiles.push_back(path); }
    void SetProgressValue(int value) override { progress.push_back(value); }
    void ShowProgress(bool visible) override { progressShown = visible; }
    // Counts each run, then calls onEvents if set, so a test can act while the engine is in the
    // middle of its work.
    void ProcessEvents() override {
        ++eventRuns;
        if (onEvents) onEvents();
    }
    void ShowAnalyzeCim() override { ++analyzeShown; }
    bool LogFileOpen() const override { return logOpen; }
    void AppendLog(const std::string& text) override { log += text; }
    // Unlike AppendLog, this adds a CR LF after the text.
    void WriteLogLine(const std::string& text) override { log += text + "\r\n"; }

    std::string statusLabel, statusLine;
    std::map<PanelLabel, PanelValue> panel;
    std::vector<std::string> titles, messages, captureFiles;
    std::vector<int> progress;
    bool progressShown = false;
    int eventRuns = 0;
    int analyzeShown = 0;
    bool logOpen = false;
    std::string log;
    std::function<void()> onEvents;
};

struct Harness {
    // Members are built in declaration order, so state and user exist before the engine takes
    // them, and the engine is built last.
    Harness() : engine(state, user) {
        state.game.universeSize = 32767;
        // The telnet layer is bound to the recording socket and terminal before the engine is
        // attached to all three.
        telnet.Create(&socket, &terminal);
        engine.Attach(telnet, socket, terminal);
    }
    void UseDatabase(const fs::path& folder) {
        state.game.gameFolder = folder.string();
        state.game.gameDatabasePath = NewGameDatabase(folder);
    }
    // One chunk off the socket.
    void Feed(const std::string& bytes) { engine.DataArrival(bytes); }
    // The bytes in chunks of the given sizes (cycled), then the end of the replay.
    void FeedChunks(const std::string& bytes, const std::vector<std::size_t>& sizes) {
        std::size_t i = 0;
        for (std::size_t p = 0; p < bytes.size();) {
            // Sizes repeat in a cycle, and substr cuts the last piece short. For example, 2500
            // bytes with {1024} go as 1024, 1024 and 452.
            const std::size_t n = sizes[i++ % sizes.size()];
            Feed(bytes.substr(p, n));
            p += n;
        }
        engine.Finish();
    }
    // Swapping empties socket.sent, so the next call returns only bytes sent after this one.
    std::string TakeSent() {
        std::string s;
        s.swap(socket.sent);
        return s;
    }

    ProgramState state;
    RecordingUser user;
    RecordingSocket socket;
    RecordingTerminal terminal;
    CITelnet telnet;
    StreamEngine engine;
};

// Rows of a query as "a|b|c" lines, for comparing database contents.
inline std::vector<std::string> Rows(const std::string& dbPath, const std::string& query) {
    sql::Database db = sql::Database::Open(dbPath, sql::OpenMode::ReadOnly);
    sql::Statement s = db.Prepare(query);
    std::vector<std::string> rows;
    while (s.Step()) {
        std::string row;
        for (int c = 0; c < s.ColumnCount(); ++c) {
            if (c) row += "|";
            // A NULL column reads as "NULL", so it differs from an empty text.
            row += s.IsNull(c) ? std::string("NULL") : s.ColumnText(c);
        }
        rows.push_back(row);
    }
    return rows;
}

inline std::string One(const std::string& dbPath, const std::string& query) {
    auto rows = Rows(dbPath, query);
    return rows.empty() ? std::string("<none>") : rows[0];
}

}  // namespace morva::test
