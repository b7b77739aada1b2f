// A replay's chunks share a transaction: what is stored and sent stays what chunk-by-chunk
// transactions give, other readers see the writes at each batch commit, and a load's rollback
// or a lock costs no chunk outside it.
#include <sqlite3.h>

#include "stream_harness.h"

namespace morva::test {
namespace {

const char* kFullLog = "mrdon_twdata-objects_src__test__resources__full.log";

std::string Display(int sector) {
    return "\r\nSector  : " + std::to_string(sector) + " in space.\r\nWarps to Sector(s) :  9\r\n\r\n";
}

// Every table the capture writes, without the times of the writes, and the keys sent back.
std::vector<std::string> Replay(const TempDir& dir, const std::string& bytes, std::size_t chunk, bool batched) {
    Harness h;
    h.UseDatabase(dir.Path());
    h.engine.SetReplaying(batched);
    h.FeedChunks(bytes, {chunk});
    h.engine.Store().Close();
    const std::string db = h.state.game.gameDatabasePath;
    std::vector<std::string> all = Rows(db, "SELECT * FROM WarpUniverse ORDER BY Sector");
    for (auto& r : Rows(db, "SELECT Sector, Type, FuelAmount, FuelPercent, OrgAmount, OrgPercent, EquipAmount, "
                            "EquipPercent FROM Port ORDER BY Sector")) all.push_back("P" + r);
    for (auto& r : Rows(db, "SELECT Sector, WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, WarpSix FROM ZTM "
                            "ORDER BY Sector")) all.push_back("Z" + r);
    for (auto& r : Rows(db,
                        "SELECT Sector, navhaz, density, Anomoly, fighternumber, fightertype, FighterText, armids, "
                        "limpits, planet1, planet2, planet3, lastvisitdate IS NULL, lastrobbeddate FROM SectorInfo "
                        "ORDER BY Sector"))
        all.push_back("S" + r);
    all.push_back("sent " + h.TakeSent());
    return all;
}

TEST(ReplayBatch, StoresAndSendsWhatChunkByChunkDoes) {
    const std::string bytes = ReadBytes(Capture(kFullLog));
    for (std::size_t chunk : {std::size_t{64}, std::size_t{1460}}) {
        TempDir one, batch;
        const auto want = Replay(one, bytes, chunk, false);
        ASSERT_GT(want.size(), 300u);
        EXPECT_EQ(Replay(batch, bytes, chunk, true), want) << "chunks of " << chunk;
    }
}

// A harness replaying into a game database of its own.
struct BatchedReplay {
    BatchedReplay() {
        h.UseDatabase(dir.Path());
        db = h.state.game.gameDatabasePath;
        h.engine.SetReplaying(true);
    }
    TempDir dir;
    Harness h;
    std::string db;
};

TEST(ReplayBatch, OtherReadersSeeEachCommittedBatch) {
    BatchedReplay r;
    Harness& h = r.h;
    const std::string& db = r.db;
    h.Feed(Display(5));
    EXPECT_EQ(One(db, "SELECT COUNT(*) FROM WarpUniverse"), "0") << "held until the batch is committed";
    // Enough text to pass a batch's size: the writes so far are committed without an end.
    const std::string filler(64 * 1024, '.');
    for (std::size_t fed = 0; fed <= StreamEngine::kBatchBytes; fed += filler.size()) h.Feed(filler);
    EXPECT_EQ(One(db, "SELECT group_concat(Sector) FROM WarpUniverse"), "5");
    h.Feed(Display(6));
    h.engine.Finish();
    EXPECT_EQ(One(db, "SELECT group_concat(Sector) FROM WarpUniverse"), "5,6");
    EXPECT_EQ(h.engine.Store().FailedWrites(), 0);
}

// A load (the CIM's) inside a replay is a transaction of its own: its rollback leaves the chunks
// before it, which are committed with it.
TEST(ReplayBatch, ALoadsRollbackUndoesOnlyTheLoad) {
    TempDir dir;
    const std::string db = NewGameDatabase(dir.Path());
    GameStore store;
    store.SetPath(db);
    store.SetBatched(true);
    const std::array<std::int64_t, 6> warps{9, 0, 0, 0, 0, 0};
    EXPECT_TRUE(store.AddWarps(5, warps, 1));
    store.Commit();
    ASSERT_EQ(store.BeginLoad(1000), "");
    EXPECT_EQ(One(db, "SELECT group_concat(Sector) FROM WarpUniverse"), "5") << "committed before the load";
    store.CimSector(6, warps, 1, 1);
    store.Rollback();
    EXPECT_TRUE(store.AddWarps(7, warps, 1));
    store.Commit();
    store.Close();
    EXPECT_EQ(One(db, "SELECT group_concat(Sector) FROM WarpUniverse"), "5,7");
    EXPECT_EQ(store.FailedWrites(), 0);
}

// Another program holding the lock as a replay begins costs the chunks it blocks, is told once,
// and the replay goes on writing once the lock is let go.
TEST(ReplayBatch, ALockCostsOnlyTheChunksItBlocks) {
    BatchedReplay r;
    Harness& h = r.h;
    const std::string& db = r.db;
    {
        sql::Database other = sql::Database::Open(db);
        other.Exec("BEGIN IMMEDIATE");
        h.Feed(Display(5));
        EXPECT_TRUE(h.user.statusLine.ends_with(" is locked by another program")) << h.user.statusLine;
    }
    h.Feed(Display(6));
    h.Feed(Display(7));
    h.engine.Finish();
    EXPECT_EQ(One(db, "SELECT group_concat(Sector) FROM WarpUniverse"), "6,7");
}

}  // namespace
}  // namespace morva::test
