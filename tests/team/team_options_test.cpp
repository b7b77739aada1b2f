// The Options' "Team" part: what it refuses, and that it sets and leaves the game's team.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>
#include <unistd.h>

#include "sqlite_db.h"
#include "team_local.h"
#include "team_options.h"

namespace morva {
namespace {
namespace fs = std::filesystem;

class TeamOptions : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "team_options_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("morva_team_options_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        path_ = (folder_ / "MORVADataBase.mdb").string();
        fs::copy_file(fs::path(MORVA_PROGRAM_DIR) / "MORVADataBase.mdb", path_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::optional<team::TeamLink> Link() {
        sql::Database db = sql::Database::Open(path_, sql::OpenMode::ReadOnly);
        return team::ReadTeamLink(db);
    }
    fs::path folder_;
    std::string path_;
};

TEST_F(TeamOptions, RefusesWhatCannotBeStoredAndSetsAndLeavesTheTeam) {
    TeamOptionsTab tab;
    tab.Load(path_);
    EXPECT_EQ(tab.Save(), "") << "unchanged empty boxes: nothing to do";
    EXPECT_FALSE(tab.Changed());

    struct Refused {
        const char* url;
        const char* team;
        const char* says;
    };
    for (const Refused& r : {Refused{"postgresql://alice:pw@h/morva", "Corp", "must not hold a password"},
                             Refused{"postgresql://alice@h/morva", "", "needs both"},
                             Refused{"", "Corp", "needs both"},
                             Refused{"postgresql://alice@h/morva", "a\tb", "control characters"}}) {
        tab.Url()->setText(r.url);
        tab.Team()->setText(r.team);
        EXPECT_NE(tab.Save().find(r.says), std::string::npos) << r.url << " / " << r.team;
        EXPECT_FALSE(Link().has_value()) << "nothing stored";
    }

    tab.Url()->setText("postgresql://alice@h/morva");
    tab.Team()->setText("Corp");
    EXPECT_EQ(tab.Save(), "");
    EXPECT_TRUE(tab.Changed());
    ASSERT_TRUE(Link().has_value());
    EXPECT_EQ(Link()->team, "Corp");

    TeamOptionsTab again;
    again.Load(path_);
    EXPECT_EQ(again.Url()->text(), "postgresql://alice@h/morva");
    EXPECT_EQ(again.Team()->text(), "Corp");
    EXPECT_EQ(again.Waiting()->text(), "0");
    again.Url()->clear();
    again.Team()->clear();
    EXPECT_EQ(again.Save(), "");
    EXPECT_FALSE(Link().has_value()) << "empty boxes leave the team";
}

}  // namespace
}  // namespace morva
