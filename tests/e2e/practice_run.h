// What the headless-run tests share: a program folder of their own, the practice server with a
// scenario and a record, the game registered there, the login script, morva-cli's runs and the
// record's events.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "background_server.h"
#include "cli.h"
#include "json.h"
#include "login_script.h"
#include "scenario.h"

namespace morva::e2e {

// A universe whose replies are cut at random, with other players' traffic between the lines.
inline practice::GameOptions SplitChatter(int sectors, std::uint64_t seed, std::uint64_t splitSeed,
                                          std::uint64_t chatterSeed) {
    practice::GameOptions options;
    options.sectors = sectors;
    options.seed = seed;
    options.split = true;
    options.splitSeed = splitSeed;
    options.chatter = true;
    options.chatterSeed = chatterSeed;
    return options;
}

class PracticeRun : public ::testing::Test {
protected:
    explicit PracticeRun(const std::string& name)
        : folder(std::filesystem::temp_directory_path() /
                 ("morva_" + name + "_run_" + std::to_string(::getpid()))) {}
    void SetUp() override {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        record = (folder / "record.jsonl").string();
    }
    void TearDown() override {
        server.reset();
        std::filesystem::remove_all(folder);
    }

    // The server with the scenario; the game registered in morva's folder; the login script.
    void Serve(const practice::GameOptions& options, const std::string& scenario, const std::string& game = "Practice") {
        server = std::make_unique<practice::BackgroundServer>(options, [&](practice::Game& g) {
            practice::ApplyScenario(scenario, g);
            ASSERT_TRUE(g.Events().Open(record));
        });
        gameName = game;
        ASSERT_EQ(Cli({"game", "create", "--folder", folder.string(), game, "--address", "127.0.0.1", "--port",
                       std::to_string(server->Port()), "--universe", std::to_string(options.sectors)}),
                  0)
            << err.str();
        login = (folder / "login.zrx").string();
        std::ofstream(login) << kLoginScript;
    }
    int Cli(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return cli::Run(args, out, err, MORVA_PROGRAM_DIR);
    }
    // The trader "ann" logs in, then the automation runs.
    int Session(const std::string& automation, std::vector<std::string> values) {
        std::vector<std::string> args = {"session", "--folder", folder.string(), "--script", login, "ann", "--run",
                                         automation};
        args.insert(args.end(), values.begin(), values.end());
        args.push_back(gameName);
        return Cli(args);
    }
    // The record's events of the given kinds, in order.
    std::vector<practice::json::Value> Events(std::initializer_list<std::string_view> kinds) const {
        std::vector<practice::json::Value> found;
        std::ifstream in(record);
        for (std::string line; std::getline(in, line);) {
            practice::json::Value v = practice::json::Parse(line);
            for (std::string_view k : kinds)
                if (v.Find("event")->text == k) found.push_back(v);
        }
        return found;
    }
    std::vector<practice::json::Value> Events(std::string_view kind) const { return Events({kind}); }

    std::filesystem::path folder;
    std::string record, login, gameName;
    std::ostringstream out, err;
    std::unique_ptr<practice::BackgroundServer> server;
};

}  // namespace morva::e2e
