// Shared pieces of the database tests: a scratch program folder holding the built template, and
// a messenger that records every message and answers from a script.
#pragma once

#include "game_registry.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace morva::db::test {

namespace fs = std::filesystem;

// Records each message in shown, in order, and answers from the front of answers. When the queue
// is empty it answers Yes to a YesNo message and Ok to anything else, so a test that queues
// nothing gets agreeing answers.
class RecordingMessenger : public Messenger {
public:
    MessageAnswer Show(const Message& message) override {
        shown.push_back(message);
        if (answers.empty()) return message.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
        MessageAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    // Gives the text of each recorded message, in the order the messages were shown.
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& m : shown) t.push_back(m.text);
        return t;
    }
    std::vector<Message> shown;
    std::deque<MessageAnswer> answers;
};

// Reads the whole file as bytes. If the file cannot be opened the stream fails and the result is
// an empty string.
inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The unnamed stream is destroyed at the end of the statement, so the content is flushed and the
// file closed before the function returns.
inline void WriteFile(const fs::path& p, const std::string& content) {
    std::ofstream(p, std::ios::binary) << content;
}

// Everything in the program folder except the registry and the folder skip, as path -> size and
// hash of the bytes.
inline std::map<std::string, std::string> Snapshot(const fs::path& root, const fs::path& skip = {}) {
    std::map<std::string, std::string> files;
    for (auto& e : fs::recursive_directory_iterator(root)) {
        const std::string p = e.path().string();
        // Leaves out the skip folder itself and anything beneath it. The trailing "/" keeps a
        // sibling such as skip + "2" from matching the prefix test.
        if (!skip.empty() && (p == skip.string() || p.rfind(skip.string() + "/", 0) == 0)) continue;
        // Any entry whose name merely begins with GameData.mdb is left out, not only the exact
        // name.
        if (e.path().filename().string().rfind("GameData.mdb", 0) == 0) continue;
        // Directories are kept as "<dir>", so their presence is compared but they have no bytes to
        // hash.
        std::string content = e.is_regular_file() ? ReadFile(e.path()) : "<dir>";
        // Each value reads as size:hash, for example "5:" followed by the hash of 5 bytes. Two
        // snapshots therefore compare equal only when every kept path has the same size and hash.
        files[fs::relative(e.path(), root).string()] =
            std::to_string(content.size()) + ":" + std::to_string(std::hash<std::string>{}(content));
    }
    return files;
}

// A fresh program folder with the template the build produced.
class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id, suite and test name keep parallel processes and separate tests out of
        // each other's folders. A '/' would make a nested path, so it is replaced below.
        std::string leaf = "morva_db_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name();
        for (char& c : leaf)
            if (c == '/') c = '_';
        root_ = fs::temp_directory_path() / leaf;
        // Clears anything left under the same name before the folder is made afresh.
        fs::remove_all(root_);
        fs::create_directories(root_);
        // Each test starts from its own copy of the built template. copy_file throws if the
        // template is missing from the build's program folder.
        fs::copy_file(fs::path(MORVA_PROGRAM_DIR) / "MORVADataBase.mdb", root_ / "MORVADataBase.mdb");
        pf_ = root_.string();
    }
    void TearDown() override { fs::remove_all(root_); }

    // A form with only the name and a loopback telnet address filled in.
    GameForm Form(const std::string& name) {
        GameForm f;
        f.name = name;
        f.telnetAddress = "127.0.0.1";
        return f;
    }
    // Creates a game that must succeed.
    void Create(const std::string& name, bool defaultGame = false) {
        RecordingMessenger m;
        CurrentGameSettings s;
        GameForm f = Form(name);
        f.defaultGame = defaultGame;
        // Both ASSERTs return only from Create, not from the calling test, so a failure here does
        // not stop the caller's later steps.
        ASSERT_EQ(CreateGame(pf_, f, m, s, 100).outcome, FormOutcome::Done) << name;
        ASSERT_TRUE(m.shown.empty());
    }
    // Names of every game whose defaultGame flag is set, in the order ListGameNames gives them.
    // Each listed name is assumed to be found, since FindGame's result is dereferenced unchecked.
    std::vector<std::string> Defaults() {
        std::vector<std::string> d;
        for (const auto& n : ListGameNames(pf_))
            if (FindGame(pf_, n)->defaultGame) d.push_back(n);
        return d;
    }

    fs::path root_;
    std::string pf_;
};

}  // namespace morva::db::test
