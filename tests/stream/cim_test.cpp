// CIM download: the online steps, RepairCIM and updateMORVA on a CIM capture.
#include "stream_harness.h"

#include "cim.h"

namespace morva::test {
namespace {

fs::path CimFixture() { return fs::path(MORVA_TEST_DATA_DIR) / "data" / "cim4.txt"; }

// A terminal that writes what it shows to the capture file while one is set, as the main
// window's terminal does.
struct CapturingUser : RecordingUser {
    void SetCaptureFile(const std::string& path) override {
        RecordingUser::SetCaptureFile(path);
        file.reset();
        if (!path.empty()) file = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::app);
    }
    std::unique_ptr<std::ofstream> file;
};

// The main window's terminal: what it shows goes to the capture file while one is set.
struct CapturingTerminal : RecordingTerminal {
    explicit CapturingTerminal(CapturingUser& u) : user(u) {}
    void Disp(const std::string& b) override {
        if (user.file) user.file->write(b.data(), static_cast<std::streamsize>(b.size())), user.file->flush();
    }
    CapturingUser& user;
};

// updateMORVA of the folder's refinecim.txt into the game database db.
CimLoad LoadRefined(const fs::path& folder, const std::string& db, int universeSize, RecordingUser* seen = nullptr) {
    GameStore store;
    store.SetPath(db);
    RecordingUser user;
    const CimLoad load = updateMORVA(folder.string(), store, universeSize, seen ? *seen : user);
    store.Close();
    return load;
}

// An engine whose terminal writes what it shows to the capture file, as the main window's does.
struct CapturingRig {
    CapturingRig() {
        h.telnet.Create(&h.socket, &terminal);
        engine.Attach(h.telnet, h.socket, terminal);
    }
    Harness h;
    CapturingUser user;
    StreamEngine engine{h.state, user};
    CapturingTerminal terminal{user};
};

TEST(Cim, RepairKeepsTheReportsOnly) {
    TempDir dir;
    fs::copy_file(CimFixture(), dir.Path() / "cim4.txt");
    ASSERT_TRUE(RepairCIM(dir.Path().string()));
    EXPECT_EQ(ReadBytes(dir.Path() / "refinecim.txt"),
              "TIME_CREATED $1700000000#\r\nSector Information\r\n"
              "   1    2    3    4    5    6    7\r\n   2    1    3    7    8    9   10\r\n"
              "  10    2    9 1836 4333 5766 8983\r\n4333   10 1473 5173 5921 9196\r\n"
              " 822  820  823  993 2914 4240 8303\r\nPort Information\r\n"
              "    2 - 2390 100% - 2880 100%   2760 100%\r\n  822   1200  90% - 2000 100% - 1500  80%\r\n"
              " 4333   2500 100%   2000  95%   1000  50%\r\n");
    EXPECT_FALSE(RepairCIM((dir.Path() / "missing").string()));

    // The terminal's capture keeps the colour sequences, also inside the computer prompt.
    std::ofstream(dir.Path() / "cim4.txt", std::ios::binary | std::ios::trunc)
        << "(?=Help\r\nTIME_CREATED $5#\r\n\x1b[35mComputer command [\x1b[1;33mTL\x1b[0;33m=00:00:00]:[1]"
           " (?=Help)? ^\r\n: \r\n    1     2\r\n: \r\n    2 - 2390 100% - 2880 100%   2760 100%\r\n: \r\n";
    ASSERT_TRUE(RepairCIM(dir.Path().string()));
    EXPECT_EQ(ReadBytes(dir.Path() / "refinecim.txt"),
              "TIME_CREATED $5#\r\nSector Information\r\n    1     2\r\nPort Information\r\n"
              "    2 - 2390 100% - 2880 100%   2760 100%\r\n");
}

TEST(Cim, LoadStoresWarpsPortsAndSectorsWithTheCaptureTime) {
    TempDir dir;
    fs::copy_file(CimFixture(), dir.Path() / "cim4.txt");
    const std::string db = NewGameDatabase(dir.Path());
    {
        sql::Database d = sql::Database::Open(db);
        d.Exec("INSERT INTO WarpUniverse(Sector, WarpSix) VALUES(4333, 77);"
               "INSERT INTO SectorInfo(Sector, density, planet1, LastUpdated) VALUES(822, 5, 'X', 1)");
    }
    ASSERT_TRUE(RepairCIM(dir.Path().string()));
    RecordingUser user;
    const CimLoad load = LoadRefined(dir.Path(), db, 10000, &user);
    ASSERT_TRUE(load.ok);
    EXPECT_EQ(load.sectors, 5);
    EXPECT_EQ(load.ports, 3);

    EXPECT_EQ(One(db, "SELECT * FROM WarpUniverse WHERE Sector=1"), "1|2|3|4|5|6|7");
    // Five warps leave WarpSix as it was.
    EXPECT_EQ(One(db, "SELECT * FROM WarpUniverse WHERE Sector=4333"), "4333|10|1473|5173|5921|9196|77");
    EXPECT_EQ(One(db, "SELECT Sector, WarpOne, WarpFive, WarpSix, LastUpdated FROM ZTM WHERE Sector=4333"),
              "4333|10|9196|NULL|NULL");
    // "-" before fuel and organics, none before equipment: BBS.
    EXPECT_EQ(One(db, "SELECT Type, FuelAmount, FuelPercent, OrgAmount, OrgPercent, EquipAmount, EquipPercent "
                      "FROM Port WHERE Sector=2"),
              "1|2390|100|2880|100|2760|100");
    EXPECT_EQ(One(db, "SELECT Type, FuelPercent FROM Port WHERE Sector=822"), "3|90");
    EXPECT_EQ(One(db, "SELECT Type FROM Port WHERE Sector=4333"), "7");
    // A new sector gets the unknown markers; a known one only its time stamp.
    EXPECT_EQ(One(db, "SELECT navhaz, density, fighternumber, FighterOwner, fightertype, Anomoly, armids, "
                      "ArmidOwner, limpits, LimpitOwner FROM SectorInfo WHERE Sector=10"),
              "-1|-1|-1|-1|255|255|-1|-1|-1|-1");
    EXPECT_EQ(One(db, "SELECT density, planet1, LastUpdated FROM SectorInfo WHERE Sector=822"), "5|X|1700000000");
    // Every row written carries the capture's time stamp.
    EXPECT_EQ(One(db, "SELECT COUNT(*) FROM (SELECT LastUpdated FROM SectorInfo UNION ALL "
                      "SELECT LastUpdated FROM Port) WHERE LastUpdated <> 1700000000"),
              "0");
    ASSERT_FALSE(user.progress.empty());
    EXPECT_EQ(user.progress.front(), 17);
    EXPECT_EQ(user.progress.back(), 70);
}

TEST(Cim, PortLineFields) {
    GameStore::CimPort p;
    ASSERT_TRUE(ParseCimPortLine("    2 - 2520 100%    850 100% - 2380 100%", p));
    EXPECT_EQ(p.sector, 2);
    EXPECT_EQ(p.type, 2);  // BSB
    EXPECT_EQ(p.amount[1], 850);
    ASSERT_TRUE(ParseCimPortLine("  7 -2520 100% -850 100% -2380  99%", p));
    EXPECT_EQ(p.type, 8);  // BBB
    EXPECT_EQ(p.percent[2], 99);
    EXPECT_FALSE(ParseCimPortLine("    2 - 2520 100%", p));
    EXPECT_FALSE(ParseCimPortLine("Port Information", p));
}

TEST(Cim, OnlineDownloadCapturesBothReportsThenLoads) {
    TempDir dir;
    Harness h;
    CapturingUser user;
    StreamEngine engine(h.state, user);
    engine.Attach(h.telnet, h.socket, h.terminal);
    struct Tee : RecordingTerminal {
        CapturingUser* user = nullptr;
        void Disp(const std::string& b) override {
            if (user->file) user->file->write(b.data(), static_cast<std::streamsize>(b.size())), user->file->flush();
        }
    } tee;
    tee.user = &user;
    h.telnet.Create(&h.socket, &tee);
    engine.Attach(h.telnet, h.socket, tee);
    h.UseDatabase(dir.Path());
    h.state.game.universeSize = 10000;

    h.state.promptContext = 1;  // at the command prompt
    EXPECT_TRUE(engine.StartCim());
    EXPECT_TRUE(h.state.cimStartPending);
    engine.DataArrival("<Computer activated>\r\n\r\nComputer command [TL=00:00:00]:[1] (?=Help)? ");
    EXPECT_EQ(h.TakeSent(), "i");
    // The prompt that opens the interrogation mode, in a chunk of its own, is no report's end.
    engine.DataArrival("\x1b[1;33m^\r\n: ");
    EXPECT_EQ(h.TakeSent(), "");
    EXPECT_TRUE(h.state.cimRunning);
    ASSERT_EQ(user.captureFiles.size(), 1u);
    EXPECT_EQ(user.captureFiles[0], (dir.Path() / "cim4.txt").string());
    engine.DataArrival("\r\n   1    2    3\r\n   2    1    3\r\n");
    engine.DataArrival("  10    2    9\r\n\r\n: ");
    EXPECT_EQ(h.TakeSent(), "r");
    // Displays inside the download are not captured: the pipeline ends at its CIM steps, also
    // in the chunk that ends it.
    engine.DataArrival("\r\n    2 - 2390 100% - 2880 100%   2760 100%\r\n: \r\nSector  : 5 in x.\r\n\r\n");
    EXPECT_EQ(h.TakeSent(), "qq\rd");
    EXPECT_FALSE(h.state.cimRunning);
    EXPECT_EQ(user.captureFiles.back(), "");
    EXPECT_EQ(user.analyzeShown, 1);

    // "Now": the load runs; a chunk arriving meanwhile waits for it.
    user.onEvents = [&] {
        if (user.eventRuns == 1) engine.DataArrival("Command [TL=00:00:00]:[10] (?=Help)? : ");
        EXPECT_NE(h.state.currentSector, "10");
    };
    EXPECT_TRUE(engine.AnalyzeCimNow());
    EXPECT_EQ(h.state.currentSector, "10");
    engine.Store().Close();
    const std::string db = h.state.game.gameDatabasePath;
    EXPECT_EQ(One(db, "SELECT * FROM WarpUniverse WHERE Sector=10"), "10|2|9|NULL|NULL|NULL|NULL");
    EXPECT_EQ(One(db, "SELECT Type FROM Port WHERE Sector=2"), "1");
    EXPECT_EQ(One(db, "SELECT COUNT(*) FROM SectorInfo WHERE Sector=5"), "0");
}

TEST(Cim, EmptyPortReportStillEndsTheDownload) {
    TempDir dir;
    Harness h;
    h.UseDatabase(dir.Path());
    StreamEngine& engine = h.engine;
    h.Feed("Command [TL=00:00:00]:[1] (?=Help)? : ");
    ASSERT_TRUE(engine.StartCim());
    engine.DataArrival("<Computer activated>\r\n\r\nComputer command [TL=00:00:00]:[1] (?=Help)? ");
    engine.DataArrival("^\r\n: ");
    engine.DataArrival("\r\n    1     2     3\r\n    2     1     8\r\n\r\n: ");
    EXPECT_EQ(h.TakeSent(), "ir");
    engine.DataArrival("\r\n\r\n: ");
    EXPECT_EQ(h.TakeSent(), "qq\rd");
    EXPECT_FALSE(h.state.cimRunning);
}

TEST(Cim, EscapeDuringTheDownloadStopsItWithoutReReadingOldText) {
    TempDir dir;
    Harness h;
    h.UseDatabase(dir.Path());
    h.state.game.payAllTolls = true;
    h.Feed("Total Holds    : 20 - Fuel Ore=2 Empty=18\r\nYou must pay their toll to remain here.\r\n");
    EXPECT_EQ(h.TakeSent(), "py");
    h.Feed("Command [TL=00:00:00]:[1] (?=Help)? : ");
    ASSERT_TRUE(h.engine.StartCim());
    h.Feed("Computer command [TL=00:00:00]:[1] (?=Help)? ^\r\n: ");
    EXPECT_EQ(h.TakeSent(), "i");
    h.Feed("\r\n   1    2\r\n");  // the last translated text is not answered again
    EXPECT_EQ(h.TakeSent(), "");
    int kills = 0;
    h.engine.Hooks().kills[PipelineHooks::killpairedport] = [&] { ++kills; };
    h.state.cancelAll = true;
    h.Feed("\r\n   2    1\r\n");
    EXPECT_EQ(h.TakeSent(), "");
    EXPECT_FALSE(h.state.cimRunning);
    EXPECT_FALSE(h.state.cancelAll);
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(h.state.Panel(PanelLabel::mcFuel).text, "2");
}

TEST(Cim, AnEscPressedWhileIdleDoesNotStopTheNextDownload) {
    TempDir dir;
    Harness h;
    h.UseDatabase(dir.Path());
    h.Feed("Command [TL=00:00:00]:[1] (?=Help)? : ");
    h.state.cancelAll = true;  // Esc with nothing running, and no chunk since
    ASSERT_TRUE(h.engine.StartCim());
    EXPECT_FALSE(h.state.cancelAll);
    h.Feed("Computer command [TL=00:00:00]:[1] (?=Help)? ^\r\n: ");
    EXPECT_EQ(h.TakeSent(), "i");
    EXPECT_TRUE(h.state.cimRunning);
}

TEST(Cim, OfflineProcessingNeedsACapture) {
    TempDir dir;
    Harness h;
    h.UseDatabase(dir.Path());
    EXPECT_FALSE(h.engine.OfflineCimProcessing());
    EXPECT_EQ(h.user.messages, std::vector<std::string>{"ATTENTION: Error. No CIM data. Please Run CIM first"});
    fs::copy_file(CimFixture(), dir.Path() / "cim4.txt");
    int pairs = 0;
    h.engine.Hooks().computePairs = [&] { ++pairs; };
    EXPECT_TRUE(h.engine.OfflineCimProcessing());
    EXPECT_EQ(pairs, 1);
    // The progress window stays with what was loaded until "CIM Choices" closes.
    EXPECT_TRUE(h.user.progressShown);
    EXPECT_EQ(h.engine.CimSummary().substr(0, 24), "5 sectors, 3 ports loade");
    h.engine.Store().Close();
    EXPECT_EQ(One(h.state.game.gameDatabasePath, "SELECT COUNT(*) FROM WarpUniverse"), "5");
}

// A whole download as the game sends it: what comes before "i" (the echo of "c", the computer
// prompt and the prompt that opens the interrogation mode), the sector report, the port report.
const std::string kBeforeI =
    "c\r\n\x1b[1;36m<Computer activated>\r\n\r\n\x1b[35mComputer command [\x1b[1;33mTL\x1b[0;33m=\x1b[1m00:00:00"
    "\x1b[0;35m]\x1b[1;37m:\x1b[0;35m[\x1b[1;36m1\x1b[0;35m] (\x1b[1;33m?=Help\x1b[0;35m)? \x1b[0m^\r\n: ";
const std::string kSectorReport = "i\r\n   1    2    3\r\n   2    1    3\r\n  10    2    9\r\n\r\n: ";
const std::string kPortReport =
    "r\r\n    2 - 2390 100% - 2880 100%   2760 100%\r\n  822   1200  90% - 2000 100% - 1500  80%\r\n\r\n: ";

TEST(Cim, DownloadEndsTheSameWhereverTheGameCutsItsText) {
    // The start chunk is any beginning of what comes before "i"; the rest comes in pieces of
    // one size, so the prompts are cut between their CR LF and ": " too.
    for (std::size_t first = 1; first <= kBeforeI.size(); ++first)
        for (std::size_t size : {1, 2, 3, 5, 64, 4096}) {
            TempDir dir;
            CapturingRig rig;
            Harness& h = rig.h;
            StreamEngine& engine = rig.engine;
            // The load is checked for some starts; the keys for all.
            const bool load = first == 1 || first == kBeforeI.size() / 2 || first == kBeforeI.size();
            if (load) h.UseDatabase(dir.Path());
            auto feed = [&](const std::string& bytes) { engine.DataArrival(bytes); };
            feed("Command [TL=00:00:00]:[1] (?=Help)? : ");
            ASSERT_TRUE(engine.StartCim());
            feed(kBeforeI.substr(0, first));
            ASSERT_EQ(h.TakeSent(), "i");
            const std::string rest = kBeforeI.substr(first) + kSectorReport;
            for (std::size_t p = 0; p < rest.size(); p += size) {
                ASSERT_EQ(h.TakeSent(), "") << "start " << first << ", pieces of " << size << ", at " << p;
                feed(rest.substr(p, size));
            }
            ASSERT_EQ(h.TakeSent(), "r") << "start " << first << ", pieces of " << size;
            for (std::size_t p = 0; p < kPortReport.size(); p += size) feed(kPortReport.substr(p, size));
            ASSERT_EQ(h.TakeSent(), "qq\rd") << "start " << first << ", pieces of " << size;
            if (!load) continue;
            // Every report line reaches the database.
            engine.AnalyzeCimNow();
            engine.Store().Close();
            ASSERT_EQ(engine.CimSummary().substr(0, 25), "3 sectors, 2 ports loaded")
                << "start " << first << ", pieces of " << size;
        }
}

// What real servers put between any two lines, as they send it.
const std::pair<const char*, std::string> kInterjections[] = {
    {"fighter report", "\x1b[1;33mDeployed Fighters Report Sector \x1b[36m31\x1b[33m: \x1b[36mVex\x1b[33m's fighters sighted.\r\n"},
    {"computer report", "\x1b[1;33mIncoming transmission from Shipboard Computers:\r\n\x1b[32mProbe destroyed in sector 2914\r\n\r\n"},
    {"radio", "\x1b[1;33mIncoming transmission from \x1b[36mGrell\x1b[33m on channel \x1b[36m1\x1b[33m:\r\n\x1b[32m10 - 20 at 90%\r\n\r\n"},
    {"fedcomm", "\x1b[1;33mIncoming transmission from \x1b[36mOrla Quist\x1b[33m on Federation comm-link:\r\n\x1b[32manyone at 5: ?\r\n\r\n"},
    {"turns", "\x1b[35mYou recover \x1b[1;36m16\x1b[0;35m of your turns.\r\n"},
    {"warp in", "\x1b[1;36mGrell\x1b[0;32m warps into the sector.\r\n"},
};

int NonBlankLines(const std::string& s) {
    int n = 0;
    bool text = false;
    for (char c : s) {
        if (c == '\n') n += std::exchange(text, false);
        else if (c != '\r' && c != ' ') text = true;
    }
    return n;
}

TEST(Cim, MessagesBetweenAnyTwoLinesChangeNothingStored) {
    const std::string clean = ReadBytes(CimFixture());
    TempDir base;
    fs::copy_file(CimFixture(), base.Path() / "cim4.txt");
    ASSERT_TRUE(RepairCIM(base.Path().string()));
    const std::string refined = ReadBytes(base.Path() / "refinecim.txt");

    std::vector<std::size_t> gaps;  // after every line from the computer prompt on
    for (std::size_t p = clean.find("Computer command"); p != std::string::npos; p = clean.find('\n', p + 1))
        if (p > 0 && clean[p] == '\n') gaps.push_back(p + 1);
    for (const auto& [kind, message] : kInterjections) {
        for (std::size_t gap : gaps) {
            TempDir dir;
            std::ofstream(dir.Path() / "cim4.txt", std::ios::binary) << clean.substr(0, gap) + message + clean.substr(gap);
            const CimRepair repair = RepairCIM(dir.Path().string());
            ASSERT_TRUE(repair);
            EXPECT_EQ(ReadBytes(dir.Path() / "refinecim.txt"), refined) << kind << " at byte " << gap;
            // Counted where it fell inside the reports.
            EXPECT_LE(repair.skipped, NonBlankLines(message)) << kind << " at byte " << gap;
        }
        // A message while the game waits at a CIM prompt: the prompt is drawn again.
        for (std::size_t p = clean.find("\n: "); p != std::string::npos; p = clean.find("\n: ", p + 1)) {
            std::string redrawn = message;
            redrawn.replace(redrawn.rfind("\r\n"), 2, "\r\x1b[0m\n");
            TempDir dir;
            std::ofstream(dir.Path() / "cim4.txt", std::ios::binary)
                << clean.substr(0, p + 3) + "\r\x1b[K" + redrawn + "\r\n: " + clean.substr(p + 3);
            ASSERT_TRUE(RepairCIM(dir.Path().string()));
            EXPECT_EQ(ReadBytes(dir.Path() / "refinecim.txt"), refined) << kind << " redrawn at byte " << p;
        }
    }
}

TEST(Cim, ARowIsStoredOnlyAsItsFormatSays) {
    TempDir dir;
    const std::string db = NewGameDatabase(dir.Path());
    std::ofstream(dir.Path() / "refinecim.txt", std::ios::binary)
        << "TIME_CREATED $5#\r\nSector Information\r\n"
           "   3    4    5\r\n"
           "  10    2   x9\r\n"                    // a field that is no number
           "  11    1    2    3    4    5    6    7\r\n"  // seven warps
           "  12    2 20000\r\n"                  // a warp beyond the universe
           "Port Information\r\n"
           "    2 - 2390 100% - 2880 100%   2760 100%\r\n"
           "    4 - 2390 100% - 2880 101%   2760 100%\r\n"  // a percentage over 100
           "    5 - 2390 100% - 2880 100%   2760 100% 7\r\n"  // a stray field
           "    6 - 2390 100% - 2880  100   2760 100%\r\n"    // no "%"
           "Deployed Fighters Report Sector 31: Vex's fighters sighted.\r\n";
    const CimLoad load = LoadRefined(dir.Path(), db, 1000);
    ASSERT_TRUE(load.ok);
    EXPECT_EQ(load.sectors, 1);
    EXPECT_EQ(load.ports, 1);
    EXPECT_EQ(load.skipped, 7);
    EXPECT_EQ(One(db, "SELECT group_concat(Sector) FROM WarpUniverse"), "3");
    EXPECT_EQ(One(db, "SELECT group_concat(Sector) FROM Port"), "2");
}

TEST(Cim, APromptDrawnAgainDoesNotEndTheDownloadEarly) {
    // A message arrives while the game waits at the prompt after the sector report; the prompt
    // is drawn again, and only then does the game take the "r".
    const std::string portReport = std::string("\r\x1b[K") + kInterjections[0].second.substr(0, kInterjections[0].second.size() - 2) +
                                   "\r\x1b[0m\n\r\n: " + kPortReport.substr(kPortReport.find("\r\n"));
    for (std::size_t size : {1, 2, 3, 7, 4096}) {
        TempDir dir;
        CapturingRig rig;
        Harness& h = rig.h;
        StreamEngine& engine = rig.engine;
        h.UseDatabase(dir.Path());
        auto feed = [&](const std::string& bytes) {
            for (std::size_t p = 0; p < bytes.size(); p += size) engine.DataArrival(bytes.substr(p, size));
        };
        feed("Command [TL=00:00:00]:[1] (?=Help)? : ");
        ASSERT_TRUE(engine.StartCim());
        engine.DataArrival(kBeforeI);  // the game answers "i" only once it has it
        feed(kSectorReport.substr(1));
        ASSERT_EQ(h.TakeSent(), "ir") << "pieces of " << size;
        feed(portReport.substr(0, portReport.find("    2 -")));
        EXPECT_TRUE(h.state.cimRunning) << "pieces of " << size;
        feed(portReport.substr(portReport.find("    2 -")));
        ASSERT_EQ(h.TakeSent(), "qq\rd") << "pieces of " << size;
        engine.AnalyzeCimNow();
        engine.Store().Close();
        EXPECT_EQ(engine.CimSummary().substr(0, 25), "3 sectors, 2 ports loaded") << "pieces of " << size;
        EXPECT_NE(engine.CimSummary().find("; 1 line that is not a CIM row"), std::string::npos) << engine.CimSummary();
    }
}

TEST(Cim, StartsOnlyAtTheCommandPromptAndEscapeEndsIt) {
    TempDir dir;
    Harness h;
    h.UseDatabase(dir.Path());
    // At a port its keys would leave the port and ask for the info display.
    h.Feed("Command [TL=00:00:00]:[1] (?=Help)? : P\r\n<Port>\r\nDocking...\r\n");
    EXPECT_FALSE(h.engine.StartCim());
    EXPECT_FALSE(h.state.cimStartPending);
    EXPECT_EQ(h.user.statusLine, "Start CIM at the Command prompt.");

    h.Feed("Command [TL=00:00:00]:[1] (?=Help)? : ");
    ASSERT_TRUE(h.engine.StartCim());
    h.Feed(kBeforeI);
    EXPECT_TRUE(h.user.progressShown);
    // Escape while the game sends nothing more: the download ends at once, its window closes
    // and the capture into cim4.txt stops.
    h.engine.StopCim();
    EXPECT_FALSE(h.state.cimRunning);
    EXPECT_FALSE(h.user.progressShown);
    EXPECT_EQ(h.user.captureFiles.back(), "");
    h.Feed(kSectorReport);
    EXPECT_EQ(h.TakeSent(), "i");
}

}  // namespace
}  // namespace morva::test
