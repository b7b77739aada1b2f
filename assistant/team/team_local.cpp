/*
 * Keeps the team outbox inside the game database with SQLite triggers, and moves sightings between
 * the universe tables and the merge layer. SetTeamLink creates TeamLink, TeamParts and six
 * triggers. Each trigger bumps TeamLink.Changes on a qualifying insert or update and stamps the
 * touched (Sector, Part) with the new number. CollectWaiting reads waiting parts in Change order
 * through Read, and MarkSent clears only those whose number has not moved since. ApplyPulled sets
 * Pulling so the triggers stay silent, merges each incoming row using Read and Merge, and stores
 * the result with Write; Statements caches the prepared queries within one call.
 */
#include "team_local.h"

#include <algorithm>
#include <climits>
#include <string_view>
#include <unordered_map>

namespace morva::team {
namespace {

// Every statement uses IF NOT EXISTS, so SetTeamLink can run this on every call; TeamParts is
// keyed on (Sector, Part) without a rowid, and the Change index serves the outbox queries that
// filter and sort by it.
constexpr const char kTables[] = R"(
CREATE TABLE IF NOT EXISTS TeamLink (
    Url       TEXT NOT NULL,
    Team      TEXT NOT NULL,
    Server    TEXT NOT NULL DEFAULT '',
    PulledRev INTEGER NOT NULL DEFAULT 0,
    Pulling   INTEGER NOT NULL DEFAULT 0,
    Changes   INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS TeamParts (
    Sector INTEGER NOT NULL,
    Part   INTEGER NOT NULL,
    Seen   INTEGER NOT NULL DEFAULT 0,
    SeenBy TEXT NOT NULL DEFAULT '',
    Change INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (Sector, Part)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS TeamParts_Change ON TeamParts (Change);
)";

// An SQL expression rather than a value: Unix seconds at the moment the statement runs, spliced
// into trigger bodies and SetTeamLink's seeding.
constexpr const char kNow[] = "CAST(strftime('%s','now') AS INTEGER)";

// The body every trigger shares: a new change number for the part. Warps have no stamp of
// their own, so they are seen now; ports and contents are as old as their row's stamp.
std::string NoteChange(int part) {
    const std::string seen = part == 0 ? std::string(kNow) : "COALESCE(new.LastUpdated, 0)";
    const std::string keep = part == 0 ? "MAX(Seen, excluded.Seen)" : "excluded.Seen";
    // Changes is incremented first, so the subselect reads the new value: with Changes at 4, the
    // touched part gets Change 5. SeenBy goes back to empty because the row now holds this
    // player's data, and for warps MAX keeps the later of the stored time and now.
    return "BEGIN UPDATE TeamLink SET Changes = Changes + 1; "
           "INSERT INTO TeamParts (Sector, Part, Seen, SeenBy, Change) VALUES (new.Sector, " +
           std::to_string(part) + ", " + seen +
           ", '', (SELECT Changes FROM TeamLink)) ON CONFLICT (Sector, Part) DO UPDATE SET "
           "Seen = " + keep + ", SeenBy = '', Change = excluded.Change; END;";
}

// Builds an OR chain that treats NULL as a value, so NULL becoming 5 counts as a change; {"A","B"}
// gives "old.A IS NOT new.A OR old.B IS NOT new.B".
std::string Differs(std::initializer_list<const char*> columns) {
    std::string out;
    for (const char* c : columns) {
        if (!out.empty()) out += " OR ";
        out += std::string("old.") + c + " IS NOT new." + c;
    }
    return out;
}

// ClearTeamLink drops exactly these names, so this list has to match the triggers TriggerSql
// creates.
const char* const kTriggerNames[] = {"TeamWarpsAdded", "TeamWarpsChanged", "TeamPortAdded",
                                     "TeamPortChanged", "TeamContentsAdded", "TeamContentsChanged"};

std::string TriggerSql() {
    // Every trigger is gated on Pulling = 0, which ApplyPulled holds at 1 for its whole
    // transaction.
    const std::string quiet = "(SELECT Pulling FROM TeamLink) = 0";
    const std::string warps = Differs({"Sector", "WarpOne", "WarpTwo", "WarpThree", "WarpFour", "WarpFive", "WarpSix"});
    const std::string port = Differs({"Sector", "Type", "FuelAmount", "OrgAmount", "EquipAmount", "FuelPercent",
                                      "OrgPercent", "EquipPercent", "LastUpdated"});
    // A bust or a visit alone is the player's own business; a new stamp with the same contents
    // is a new sighting of them.
    const std::string contents =
        Differs({"Sector", "navhaz", "density", "Anomoly", "fighternumber", "FighterOwner", "fightertype",
                 "FighterText", "armids", "ArmidOwner", "limpits", "LimpitOwner", "planet1", "planet2", "planet3",
                 "planet4", "planet5", "planet6"}) +
        " OR (old.LastUpdated IS NOT new.LastUpdated AND old.lastrobbeddate IS new.lastrobbeddate AND "
        "old.lastrobbedtime IS new.lastrobbedtime)";
    // Insert triggers fire whenever Pulling is 0; update triggers also need a listed column to
    // differ, so rewriting a row with identical values notes nothing. The numbers given to
    // NoteChange are the Part values that index kSelect and fill TeamParts.Part.
    return "CREATE TRIGGER IF NOT EXISTS TeamWarpsAdded AFTER INSERT ON WarpUniverse WHEN " + quiet + " " +
           NoteChange(0) +
           "CREATE TRIGGER IF NOT EXISTS TeamWarpsChanged AFTER UPDATE ON WarpUniverse WHEN " + quiet + " AND (" +
           warps + ") " + NoteChange(0) +
           "CREATE TRIGGER IF NOT EXISTS TeamPortAdded AFTER INSERT ON Port WHEN " + quiet + " " +
           NoteChange(1) +
           "CREATE TRIGGER IF NOT EXISTS TeamPortChanged AFTER UPDATE ON Port WHEN " + quiet + " AND (" + port +
           ") " + NoteChange(1) +
           "CREATE TRIGGER IF NOT EXISTS TeamContentsAdded AFTER INSERT ON SectorInfo WHEN " + quiet + " " +
           NoteChange(2) +
           "CREATE TRIGGER IF NOT EXISTS TeamContentsChanged AFTER UPDATE ON SectorInfo WHEN " + quiet + " AND (" +
           contents + ") " + NoteChange(2);
}

// Each query returns the part's fields in team_merge order, then the stamp column, then rowid;
// warps put NULL where the stamp would be, so rowid lands at column 7. ORDER BY rowid LIMIT 1
// picks the lowest rowid when a sector has several rows.
constexpr const char* kSelect[kPartCount] = {
    "SELECT WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, WarpSix, NULL, rowid FROM WarpUniverse "
    "WHERE Sector=? ORDER BY rowid LIMIT 1",
    "SELECT Type, FuelAmount, OrgAmount, EquipAmount, FuelPercent, OrgPercent, EquipPercent, LastUpdated, rowid "
    "FROM Port WHERE Sector=? ORDER BY rowid LIMIT 1",
    "SELECT navhaz, density, Anomoly, fighternumber, FighterOwner, fightertype, FighterText, armids, ArmidOwner, "
    "limpits, LimpitOwner, planet1, planet2, planet3, planet4, planet5, planet6, LastUpdated, rowid "
    "FROM SectorInfo WHERE Sector=? ORDER BY rowid LIMIT 1",
};
// Parameter numbers follow kSelect's columns: ?1..?n are the fields, then the stamp, then the
// sector. Warps skip ?7, so Write binds their sector to ?8.
constexpr const char* kInsert[kPartCount] = {
    "INSERT INTO WarpUniverse (WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, WarpSix, Sector) "
    "VALUES (?1,?2,?3,?4,?5,?6,?8)",
    "INSERT INTO Port (Type, FuelAmount, OrgAmount, EquipAmount, FuelPercent, OrgPercent, EquipPercent, "
    "LastUpdated, Sector) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)",
    "INSERT INTO SectorInfo (navhaz, density, Anomoly, fighternumber, FighterOwner, fightertype, FighterText, "
    "armids, ArmidOwner, limpits, LimpitOwner, planet1, planet2, planet3, planet4, planet5, planet6, "
    "LastUpdated, Sector) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19)",
};
// Same numbering as kInsert, with the last parameter holding the rowid that Read found instead of
// the sector.
constexpr const char* kUpdate[kPartCount] = {
    "UPDATE WarpUniverse SET WarpOne=?1, WarpTwo=?2, WarpThree=?3, WarpFour=?4, WarpFive=?5, WarpSix=?6 "
    "WHERE rowid=?8",
    "UPDATE Port SET Type=?1, FuelAmount=?2, OrgAmount=?3, EquipAmount=?4, FuelPercent=?5, OrgPercent=?6, "
    "EquipPercent=?7, LastUpdated=?8 WHERE rowid=?9",
    "UPDATE SectorInfo SET navhaz=?1, density=?2, Anomoly=?3, fighternumber=?4, FighterOwner=?5, fightertype=?6, "
    "FighterText=?7, armids=?8, ArmidOwner=?9, limpits=?10, LimpitOwner=?11, planet1=?12, planet2=?13, "
    "planet3=?14, planet4=?15, planet5=?16, planet6=?17, LastUpdated=?18 WHERE rowid=?19",
};

// Maps a column to a Field: reals are truncated toward zero (3.9 becomes 3), and anything that is
// not integer, real or text becomes unknown.
Field FieldOf(const sql::Statement& s, int column) {
    const sql::Value v = s.ColumnValue(column);
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    if (const auto* t = std::get_if<std::string>(&v)) return *t;
    return std::monostate{};
}

// Unknown fields are stored as SQL NULL.
void BindField(sql::Statement& s, int index, const Field& f) {
    if (const auto* i = std::get_if<std::int64_t>(&f)) s.Bind(index, *i);
    else if (const auto* t = std::get_if<std::string>(&f)) s.Bind(index, *t);
    else s.BindNull(index);
}

// Prepared statements of one operation, made on first use.
class Statements {
public:
    explicit Statements(sql::Database& db) : db_(db) {}
    // The cache is keyed by pointer, not by text, so callers must pass the same constant arrays
    // each time. References handed out stay valid while more statements are added, because
    // unordered_map does not move its elements on rehash. Reset on every lookup makes a reused
    // statement start over.
    sql::Statement& operator()(const char* text) {
        auto it = cache_.find(text);
        if (it == cache_.end()) it = cache_.emplace(text, db_.Prepare(text)).first;
        it->second.Reset();
        return it->second;
    }

private:
    sql::Database& db_;
    std::unordered_map<const char*, sql::Statement> cache_;
};

constexpr const char kReadSeen[] = "SELECT Seen, SeenBy FROM TeamParts WHERE Sector=? AND Part=?";
// Change is left alone: a row created here starts at the column default 0, and an existing row
// keeps its outbox number.
constexpr const char kWriteSeen[] =
    "INSERT INTO TeamParts (Sector, Part, Seen, SeenBy) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (Sector, Part) DO UPDATE SET Seen = excluded.Seen, SeenBy = excluded.SeenBy";

// Reads one part; rowid is set when the universe table has a row for the sector.
Sighting Read(Statements& db, int sector, Part part, std::optional<std::int64_t>* rowid) {
    Sighting out;
    out.sector = sector;
    out.part = part;
    const int n = FieldCount(part);
    // Fields start unknown and the stamp at 0, so a sector with no row reads as all-unknown with
    // seen 0.
    out.fields.assign(n, Field());
    std::int64_t stamp = 0;
    {
        sql::Statement& s = db(kSelect[static_cast<int>(part)]);
        s.Bind(1, std::int64_t{sector});
        if (s.Step()) {
            for (int i = 0; i < n; ++i) out.fields[i] = FieldOf(s, i);
            // Warps carry no stamp in their table.
            const int stampColumn = part == Part::Warps ? 6 : n;
            if (!s.IsNull(stampColumn)) stamp = s.ColumnInt64(stampColumn);
            // rowid is written only when a row exists; otherwise the caller's optional stays empty
            // and Write inserts.
            if (rowid) *rowid = s.ColumnInt64(part == Part::Warps ? 7 : n + 1);
        }
    }
    sql::Statement& t = db(kReadSeen);
    t.Bind(1, std::int64_t{sector}).Bind(2, static_cast<int>(part));
    if (t.Step()) {
        // A port's or a sector's own stamp is its time; warps keep theirs here.
        if (part == Part::Warps) stamp = t.ColumnInt64(0);
        out.seenBy = t.ColumnText(1);
    }
    // Clamped to the 32-bit range of seen: a stored 5000000000 becomes 2147483647.
    out.seen = static_cast<std::int32_t>(std::clamp<std::int64_t>(stamp, INT32_MIN, INT32_MAX));
    return out;
}

void Write(Statements& db, const Sighting& s, std::optional<std::int64_t> rowid) {
    const int part = static_cast<int>(s.part);
    // An empty rowid means the table had no row for the sector, so the part is inserted with its
    // sector instead.
    sql::Statement& w = db(rowid ? kUpdate[part] : kInsert[part]);
    const int n = FieldCount(s.part);
    for (int i = 0; i < n; ++i) {
        // Percentages are never Null in the game database: 0 while unknown.
        if (s.part == Part::Port && i >= 4 && std::holds_alternative<std::monostate>(s.fields[i])) w.Bind(i + 1, 0);
        else BindField(w, i + 1, s.fields[i]);
    }
    // Warps have no stamp column, so their time goes only into TeamParts below; the other parts
    // also store it as LastUpdated.
    if (s.part == Part::Warps) {
        w.Bind(8, rowid ? *rowid : std::int64_t{s.sector});
    } else {
        w.Bind(n + 1, std::int64_t{s.seen});
        w.Bind(n + 2, rowid ? *rowid : std::int64_t{s.sector});
    }
    w.Run();
    // While Pulling is set, the triggers skip the universe write above, so this upsert alone
    // records Seen and SeenBy.
    sql::Statement& t = db(kWriteSeen);
    t.Bind(1, std::int64_t{s.sector}).Bind(2, part).Bind(3, std::int64_t{s.seen}).Bind(4, s.seenBy);
    t.Run();
}

}  // namespace

std::optional<TeamLink> ReadTeamLink(sql::Database& db) {
    // Both tables must exist; a database with only one of them reads as having no team.
    if (!db.TableExists("TeamLink") || !db.TableExists("TeamParts")) return std::nullopt;
    sql::Statement s = db.Prepare("SELECT Url, Team, Server, PulledRev FROM TeamLink LIMIT 1");
    if (!s.Step()) return std::nullopt;
    TeamLink link;
    link.url = s.ColumnText(0);
    link.team = s.ColumnText(1);
    link.server = s.ColumnText(2);
    link.pulledRev = s.ColumnInt64(3);
    return link;
}

void SetTeamLink(sql::Database& db, const std::string& url, const std::string& team) {
    // The old link is read before kTables runs, because that call creates the tables and
    // ReadTeamLink only sees a team when both exist.
    sql::Transaction tx(db);
    const std::optional<TeamLink> old = ReadTeamLink(db);
    db.Exec(kTables);
    db.Exec(TriggerSql());
    // Same URL and team: the schema is refreshed, but PulledRev, Server and the pending changes
    // are kept.
    if (old && old->url == url && old->team == team) {
        tx.Commit();
        return;
    }
    // A new link gets PulledRev 0 and an empty Server from the column defaults. Changes starts at
    // 1, so the seeded rows carry 1 and the first trigger afterwards gives 2, which keeps them
    // ahead in outbox order.
    db.Exec("DELETE FROM TeamLink");
    sql::Statement s = db.Prepare("INSERT INTO TeamLink (Url, Team, Changes) VALUES (?, ?, 1)");
    s.Bind(1, url).Bind(2, team);
    // The seeding that follows keeps the Seen of existing TeamParts rows and only sets Change to
    // 1. Its WHERE true lets SQLite read ON CONFLICT as an upsert rather than a join constraint,
    // and warps rows with no first warp are left out.
    s.Run();
    // Everything known so far goes to the new team.
    db.Exec(std::string("INSERT INTO TeamParts (Sector, Part, Seen, Change) SELECT Sector, 0, ") + kNow +
            ", 1 FROM WarpUniverse WHERE WarpOne IS NOT NULL ORDER BY Sector, rowid "
            "ON CONFLICT (Sector, Part) DO UPDATE SET Change = 1;"
            "INSERT INTO TeamParts (Sector, Part, Seen, Change) SELECT Sector, 1, COALESCE(LastUpdated, 0), 1 "
            "FROM Port WHERE true ORDER BY Sector, rowid ON CONFLICT (Sector, Part) DO UPDATE SET Change = 1;"
            "INSERT INTO TeamParts (Sector, Part, Seen, Change) SELECT Sector, 2, COALESCE(LastUpdated, 0), 1 "
            "FROM SectorInfo WHERE true ORDER BY Sector, rowid ON CONFLICT (Sector, Part) DO UPDATE SET Change = 1;");
    tx.Commit();
}

void ClearTeamLink(sql::Database& db) {
    sql::Transaction tx(db);
    // The triggers live on the universe tables, so dropping TeamLink and TeamParts does not remove
    // them; they are dropped by name.
    for (const char* name : kTriggerNames) db.Exec(std::string("DROP TRIGGER IF EXISTS ") + name);
    db.Exec("DROP TABLE IF EXISTS TeamParts; DROP TABLE IF EXISTS TeamLink;");
    tx.Commit();
}

Sighting ReadLocal(sql::Database& db, int sector, Part part) {
    Statements st(db);
    return Read(st, sector, part, nullptr);
}

std::vector<Waiting> CollectWaiting(sql::Database& db, std::size_t limit) {
    std::vector<Waiting> out;
    if (!db.TableExists("TeamParts")) return out;
    sql::Transaction tx(db, false);  // one consistent view of the rows read
    Statements st(db);
    sql::Statement s = db.Prepare("SELECT Sector, Part, Change FROM TeamParts WHERE Change > 0 ORDER BY Change");
    while (out.size() < limit && s.Step()) {
        const std::int64_t sector = s.ColumnInt64(0), part = s.ColumnInt64(1);
        // Rows with a sector outside 1..32767 or an unknown part number are skipped and do not
        // count toward limit.
        if (sector < 1 || sector > 32767 || part < 0 || part >= kPartCount) continue;
        Waiting w;
        // Reads the part as it is now, not as it was when noted, so a part changed twice goes out
        // once with its latest state.
        w.sighting = Read(st, static_cast<int>(sector), static_cast<Part>(part), nullptr);
        w.change = s.ColumnInt64(2);
        out.push_back(std::move(w));
    }
    return out;
}

long long WaitingCount(sql::Database& db) {
    // A database without TeamParts reports 0 instead of failing the query.
    if (!db.TableExists("TeamParts")) return 0;
    sql::Statement s = db.Prepare("SELECT COUNT(*) FROM TeamParts WHERE Change > 0");
    return s.Step() ? s.ColumnInt64(0) : 0;
}

void MarkSent(sql::Database& db, const std::vector<Waiting>& sent) {
    sql::Transaction tx(db);
    // Change=? makes the clear conditional: if a part was collected with 5 and a capture has since
    // given it 9, nothing matches and it stays waiting.
    sql::Statement s = db.Prepare("UPDATE TeamParts SET Change = 0 WHERE Sector=? AND Part=? AND Change=?");
    for (const Waiting& w : sent) {
        // One prepared statement is reused, reset before each row's bindings.
        s.Reset();
        s.Bind(1, std::int64_t{w.sighting.sector}).Bind(2, static_cast<int>(w.sighting.part)).Bind(3, w.change);
        s.Run();
    }
    tx.Commit();
}

int ApplyPulled(sql::Database& db, const std::vector<Sighting>& rows, std::int64_t rev, const std::string& server) {
    sql::Transaction tx(db);
    // Set inside the transaction, so the triggers skip every universe write of this call and
    // nothing pulled re-enters the outbox.
    db.Exec("UPDATE TeamLink SET Pulling = 1");
    int changed = 0;
    Statements st(db);
    for (const Sighting& theirs : rows) {
        std::optional<std::int64_t> rowid;
        const Sighting mine = Read(st, theirs.sector, theirs.part, &rowid);
        const Sighting merged = Merge(mine, theirs);
        // A row that adds nothing is skipped; a row that only moves the time is written but not
        // counted.
        if (merged.fields == mine.fields && merged.seen == mine.seen) continue;
        Write(st, merged, rowid);
        if (merged.fields != mine.fields) ++changed;
    }
    // Pulling returns to 0 in the same transaction that moves the pull position, so the position
    // advances together with the merged rows.
    sql::Statement s = db.Prepare("UPDATE TeamLink SET Pulling = 0, PulledRev = ?, Server = ?");
    s.Bind(1, rev).Bind(2, server);
    s.Run();
    tx.Commit();
    return changed;
}

}  // namespace morva::team
