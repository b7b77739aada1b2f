// The Auto Explore window's own logic: the boxes that exclude each other, the avoid boxes set
// aside (their values kept) while an "only" box is ticked, and the options the explorer reads.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>

#include "frm_auto_explore.h"

namespace morva::exploration {
namespace {

int argc = 1;
char arg0[] = "exploration_windows_test";
char* argv[] = {arg0, nullptr};
QApplication* app = new QApplication(argc, argv);

struct Window : ::testing::Test {
    Window() : explorer(state, user, [](const std::string&) {}), form(explorer) {}
    ProgramState state;
    UserSide user;
    AutoExplorer explorer;
    frmAutoExplore form;
};

TEST_F(Window, OnlyBoxesExcludeEachOtherAndSetTheAvoidBoxesAside) {
    form.Avoid(4)->setChecked(true);  // "1 Port"
    form.OnlyEmpty()->setChecked(true);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(form.Avoid(i)->isEnabled()) << i;
    form.OnlyPorts()->setChecked(true);
    EXPECT_FALSE(form.OnlyEmpty()->isChecked());
    EXPECT_TRUE(explorer.options.onlyPortsBeacons);
    EXPECT_FALSE(explorer.options.onlyEmpty);
    EXPECT_TRUE(explorer.options.avoidPort) << "set aside, not cleared";
    form.OnlyPorts()->setChecked(false);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(form.Avoid(i)->isEnabled()) << i;
}

TEST_F(Window, TollBoxesExcludeEachOtherAndAChangeCountsWhileRunning) {
    form.CorpToll()->setChecked(true);
    form.PersonalToll()->setChecked(true);
    EXPECT_FALSE(form.CorpToll()->isChecked());
    EXPECT_EQ(explorer.options.tollFighter, TollFighter::Personal);
    form.Go();
    EXPECT_TRUE(explorer.Running());
    form.Avoid(0)->setChecked(false);  // NavHaz, while the explorer runs
    EXPECT_FALSE(explorer.options.avoidNavHaz);
}

}  // namespace
}  // namespace morva::exploration
