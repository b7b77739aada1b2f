// The main window's logic without windows: the program folder, pasted keys, the log's first
// name and the connection failure text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/capture_log.h"
#include "app/connect_logic.h"
#include "app/paste_queue.h"
#include "core/program_folder.h"

using namespace morva;
namespace fs = std::filesystem;

namespace {

// Each test gets its own folder under the system temp directory, named after the test. The folder
// is emptied before and after the test, so leftovers from an earlier run that stopped part way
// cannot change what ChooseProgramFolder or PrepareProgramFolder find.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("morva_app_logic_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Removed before it is created, because a run of the same test that crashed would
        // otherwise leave its template or installed files behind.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    // ofstream does not create missing directories, so the parents are made first. The default
    // text "x" keeps the file from being empty.
    static void Touch(const fs::path& p, const std::string& text = "x") {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    fs::path root;
};

}  // namespace

TEST_F(ScratchFolder, ProgramFolderChoice) {
    // Holding the template file is what makes this folder count as a program folder in the cases
    // below.
    const fs::path portable = root / "portable";  // a program folder: executable and template
    Touch(portable / kTemplateFileName);
    const fs::path bin = root / "prefix" / "bin";  // an installed tree's bin holds no template
    fs::create_directories(bin);
    // The writable check is passed to ChooseProgramFolder as a predicate, so each case decides
    // writability without changing real permissions.
    auto yes = [](const fs::path&) { return true; };
    auto no = [](const fs::path&) { return false; };
    // Going by the expected results, the four FolderInputs fields are the --folder value, the
    // executable's folder, the data directory and the home directory. A read-only portable folder
    // falls back to the data directory plus "morva". An empty or relative data directory falls
    // back to home/.local/share/morva. A --folder value beats everything.
    struct Case {
        const char* name;
        FolderInputs in;
        std::function<bool(const fs::path&)> writable;
        fs::path expected;
    } cases[] = {
        {"portable and writable", {"", portable, "/x/data", "/home/p"}, yes, portable},
        {"portable, read-only", {"", portable, "/x/data", "/home/p"}, no, "/x/data/morva"},
        {"installed", {"", bin, "", "/home/p"}, yes, "/home/p/.local/share/morva"},
        {"relative XDG is ignored", {"", bin, "rel/data", "/home/p"}, yes, "/home/p/.local/share/morva"},
        {"--folder wins", {(root / "mine").string(), portable, "/x/data", "/home/p"}, yes, root / "mine"},
    };
    // The case name is streamed into the failure message, so a failing row can be identified.
    for (const Case& c : cases) EXPECT_EQ(ChooseProgramFolder(c.in, c.writable), c.expected) << c.name;

    // The value can follow --folder as the next argument or after '='. Other options before it are
    // skipped. A trailing --folder with no value gives nullopt, not an empty string.
    EXPECT_EQ(FolderOption({"--folder", "/a"}), std::optional<std::string>("/a"));
    EXPECT_EQ(FolderOption({"-x", "--folder=/b"}), std::optional<std::string>("/b"));
    EXPECT_EQ(FolderOption({"--folder"}), std::nullopt);
}

TEST_F(ScratchFolder, FirstStartCopiesTheInstalledTemplate) {
    const fs::path bin = root / "prefix" / "bin";
    fs::create_directories(bin);
    // This folder does not exist yet, as on a first start.
    const fs::path data = root / "data" / "morva";
    // Nothing installed: the player is told what is missing.
    EXPECT_NE(PrepareProgramFolder(data, bin).find(kTemplateFileName), std::string::npos);

    // The installed tree is laid out as share/morva and lib/morva beside bin, under the same
    // prefix. The expectations below show that files are looked up there starting from the bin
    // folder.
    Touch(root / "prefix" / "share" / "morva" / kTemplateFileName, "template");
    Touch(root / "prefix" / "share" / "morva" / "help" / "index.html");
    Touch(root / "prefix" / "lib" / "morva" / "libfendra.so");
    // An empty string means success. On failure the returned text names what is missing.
    EXPECT_EQ(PrepareProgramFolder(data, bin), "");
    std::ifstream copied(data / kTemplateFileName);
    std::string text;
    // operator>> reads a single word, which is enough because neither template text contains
    // spaces.
    copied >> text;
    EXPECT_EQ(text, "template");
    // A template the player already has is kept.
    std::ofstream(data / kTemplateFileName) << "mine";
    // A second call succeeds without overwriting the player's copy.
    EXPECT_EQ(PrepareProgramFolder(data, bin), "");
    std::ifstream kept(data / kTemplateFileName);
    kept >> text;
    EXPECT_EQ(text, "mine");

    // The relative path is kept under share/morva, while a library name is found under lib/morva
    // instead.
    EXPECT_EQ(FindInstalledFile(bin, "help/index.html"), root / "prefix" / "share" / "morva" / "help" / "index.html");
    EXPECT_EQ(FindInstalledFile(bin, "libfendra.so"), root / "prefix" / "lib" / "morva" / "libfendra.so");
    // A file that is not installed gives an empty path rather than an error.
    EXPECT_TRUE(FindInstalledFile(bin, "nothing.here").empty());
}

TEST(PastedKeys, LineEndsBecomeCarriageReturnsAndTextCodePage437) {
    // CRLF, a lone LF and a lone CR each become one CR, so "\r\n" does not turn into two key
    // presses.
    EXPECT_EQ(PastedKeys("m 55\r\ny\nq\r"), "m 55\ry\rq\r");
    // The two UTF-8 bytes of é become the single byte 0x82.
    EXPECT_EQ(PastedKeys("\xc3\xa9t\xc3\xa9"), "\x82t\x82");  // é is 130 in code page 437
    // The euro sign's three UTF-8 bytes give one '?', so unmappable text is replaced per
    // character, not per byte.
    EXPECT_EQ(PastedKeys("\xe2\x82\xac"), "?");                // the euro sign has no code
}

TEST(PastedKeys, QueueSendsEverythingOnceInOrder) {
    PasteQueue q;
    std::string text;
    // The numbers 0 to 999, one per line, make text far longer than one 64-byte slice.
    for (int i = 0; i < 1000; ++i) text += std::to_string(i) + "\n";
    q.Add(text);
    // A slice is at most the requested size, and exactly that size while enough text remains.
    std::string sent = q.TakeSlice(64);
    EXPECT_EQ(sent.size(), 64u);
    // Added after part of the first paste has been taken, to check that it goes to the back of the
    // queue.
    q.Add("tail\n");  // a second paste waits behind the first
    while (!q.Empty()) sent += q.TakeSlice(64);
    // The joined slices equal the conversion of both pastes in order. So no byte is lost, repeated
    // or reordered, and slicing happens after CR and code page 437 conversion.
    EXPECT_EQ(sent, PastedKeys(text + "tail\n"));
    // An empty queue gives an empty slice rather than failing.
    EXPECT_EQ(q.TakeSlice(64), "");
}

TEST(CaptureLogName, GameAndDate) {
    // Month and day are padded to two digits.
    EXPECT_EQ(SuggestedLogName("Alpha", 2026, 3, 7), "Alpha-2026-03-07.log");
    // A slash in the game name becomes an underscore, so the suggested name cannot point into a
    // subdirectory.
    EXPECT_EQ(SuggestedLogName("a/b", 2026, 12, 13), "a_b-2026-12-13.log");
    // An empty game name falls back to "morva", and so does "..".
    EXPECT_EQ(SuggestedLogName("", 2026, 12, 13), "morva-2026-12-13.log");
    EXPECT_EQ(SuggestedLogName("..", 2026, 12, 13), "morva-2026-12-13.log");
}

TEST(ConnectLogic, UnableToConnectSaysWhereAndWhy) {
    EXPECT_EQ(UnableToConnectText("10.0.0.5", "2002", ConnectFailure::Refused),
              "Unable to connect to 10.0.0.5 port 2002: the connection was refused (no game server on that port).");
    EXPECT_EQ(UnableToConnectText("nowhere.invalid", "23", ConnectFailure::HostNotFound),
              "Unable to connect to nowhere.invalid port 23: the host was not found.");
    // An empty port is reported as 23, the telnet default.
    EXPECT_EQ(UnableToConnectText("h", "", ConnectFailure::TimedOut), "Unable to connect to h port 23: the attempt timed out.");
    // For ConnectFailure::Other the caller's detail text is used as the reason, followed by a
    // period.
    EXPECT_EQ(UnableToConnectText("h", "1", ConnectFailure::Other, "Network unreachable"),
              "Unable to connect to h port 1: Network unreachable.");
}
