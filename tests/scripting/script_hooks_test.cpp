// The script host in the program: a macro key runs its script through the start routine, ESC in
// the terminal stops one that never ends, "Run User Scripts" opens its window.
#include <QMessageBox>

#include "session_fixture.h"
#include "window_hooks.h"

using namespace morva;
using namespace session_test;

namespace {

// The box that shows when a script ends is found by its object name among the visible top-level
// widgets; nullptr lets tests wait for it to appear or close.
QMessageBox* DoneBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->objectName() == "scriptDone" && box->isVisible())
            return box;
    return nullptr;
}

}  // namespace

TEST_F(SessionWindows, MacroKeysRunScriptsAndEscapeStopsThem) {
    // Registration gives the main window its openers, the scripts window among them.
    RegisterWindows(*main);
    EXPECT_TRUE(main->HasOpener("frmScripts"));

    const fs::path hello = folder / "hello.zrx", loop = folder / "loop.zrx";
    std::ofstream(hello) << "call ZocWriteln 'hello from a macro'\n";
    std::ofstream(loop) << "do forever\nend\n";
    // The macro entries are numbered by key: entry 3 runs on Shift+F3 and entry 4 on Shift+F4, as
    // the key presses below show.
    main->Macros().SetEntry(3, hello.string());
    main->Macros().SetEntry(4, loop.string());

    main->TerminalKeyDown(Qt::Key_F3, Qt::ShiftModifier);
    ASSERT_TRUE(WaitFor([&] { return DoneBox() != nullptr; }));
    EXPECT_EQ(DoneBox()->text(), "Script Done!");
    EXPECT_TRUE(main->Terminal()->screenText().contains("hello from a macro"));
    EXPECT_FALSE(state.scriptRunning);
    // When a script ends, the state shows nothing running and the script count goes back to -1.
    EXPECT_EQ(state.scriptCount, -1);
    DoneBox()->close();
    WaitFor([] { return DoneBox() == nullptr; }, 1000);

    main->TerminalKeyDown(Qt::Key_F4, Qt::ShiftModifier);
    // The condition never holds, so this just lets events run for 300 ms while the endless loop
    // starts.
    WaitFor([] { return false; }, 300);
    EXPECT_TRUE(state.scriptRunning);
    EXPECT_EQ(DoneBox(), nullptr);
    // ESC is delivered both as a key-down and as the pressed character 27, as the terminal
    // receives a real key; the script is expected to stop with code 4.
    int escape = 27;
    main->TerminalKeyDown(Qt::Key_Escape, Qt::NoModifier);
    main->TerminalKeyPressed(escape);
    ASSERT_TRUE(WaitFor([&] { return DoneBox() != nullptr; }));
    EXPECT_EQ(DoneBox()->text(), "Script Done.  Error Code 4");
    EXPECT_FALSE(state.scriptRunning);
}
