/*
 * Carries out the `team` subcommands and the team sync that runs alongside a headless session.
 * RunTeam picks a verb from args[1]. Each verb parses its options with Parse and resolves the game
 * with Game, then reads or changes the team link in that game's SQLite database and prints one
 * line. Bad input is thrown as std::invalid_argument through Bad and is not caught here.
 * StartSessionTeamSync and FinishSessionTeamSync wrap a session: the first starts a TeamBackground
 * only when a link is stored, and the second destroys it, then syncs once in the foreground if
 * anything still waits.
 */
#include "cli_team.h"

#include <filesystem>
#include <stdexcept>

#include "cli_games.h"
#include "database/game_registry.h"
#include "sqlite_db.h"
#include "team_local.h"
#include "team_server.h"
#include "team_sync.h"

namespace morva::cli {
namespace fs = std::filesystem;

const char* const kTeamUsage =
    "       morva-cli team set [--folder PROGRAM_FOLDER] GAME --url URL --team NAME\n"
    "       morva-cli team leave [--folder PROGRAM_FOLDER] GAME\n"
    "       morva-cli team sync [--folder PROGRAM_FOLDER] GAME   (exit 3: server unreachable or busy)\n"
    "       morva-cli team status [--folder PROGRAM_FOLDER] [GAME]\n";

namespace {

// Marked noreturn so that RunTeam can end with this call and need no return statement after it.
[[noreturn]] void Bad(const std::string& message) { throw std::invalid_argument(message); }

struct TeamArgs {
    std::vector<std::string> positional;
    std::string url, team;
    bool urlGiven = false, teamGiven = false;
};

// Scanning starts at index 2 because args[0] is "team" and args[1] the verb. --url and --team
// count as options only when takesLink is set; for other verbs they hit the unknown-option branch.
// A repeated option keeps its last value. After "--" the rest is positional even if it starts with
// '-', and a lone "-" is positional anyway since the option test needs length over 1.
TeamArgs Parse(const std::vector<std::string>& args, bool takesLink) {
    TeamArgs t;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (takesLink && (a == "--url" || a == "--team")) {
            if (i + 1 >= args.size()) Bad("option " + a + " needs a value");
            (a == "--url" ? t.url : t.team) = args[++i];
            (a == "--url" ? t.urlGiven : t.teamGiven) = true;
        } else if (a == "--") {
            t.positional.insert(t.positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            Bad("unknown option " + a);
        } else {
            t.positional.push_back(a);
        }
    }
    return t;
}

struct TeamGame {
    std::string label;
    std::string database;
    // Used as the universe size for sync when the registry gives the game none.
    int universe = 32767;
};

// The label is the registry name when ResolveGame finds one, otherwise the argument as typed, so a
// database path given directly is echoed as that path. The table check runs before any verb opens
// the database for writing.
TeamGame Game(const std::string& arg, const std::string& gamesFolder) {
    const GameRef ref = ResolveGame(arg, gamesFolder);
    CheckGameDatabaseFile(ref.database, {"SectorInfo", "Port", "WarpUniverse"});
    return {ref.name ? *ref.name : arg, ref.database, ref.universe ? *ref.universe : 32767};
}

// Opens read-only, so status never changes a database; the URL is masked before printing. An
// unopenable database throws sql::Error, which the all-games listing catches.
void PrintStatus(std::ostream& out, const std::string& label, const std::string& database) {
    sql::Database db = sql::Database::Open(database, sql::OpenMode::ReadOnly);
    const std::optional<team::TeamLink> link = team::ReadTeamLink(db);
    if (!link) {
        out << label << "\tno team\n";
        return;
    }
    out << label << "\tteam " << link->team << " at " << team::MaskUrl(link->url) << "\t" << team::WaitingCount(db)
        << " waiting\n";
}

}  // namespace

int RunTeam(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const std::string& gamesFolder) {
    // A missing verb becomes "", which matches no branch and ends at the final Bad.
    const std::string verb = args.size() > 1 ? args[1] : "";
    if (verb == "set") {
        const TeamArgs t = Parse(args, true);
        if (t.positional.size() != 1) Bad("team set needs one GAME");
        if (!t.urlGiven || !t.teamGiven) Bad("team set needs --url URL and --team NAME");
        // URL and team name are checked before the game is resolved or opened, so a rejected value
        // leaves the database untouched.
        if (const std::string why = team::CheckServerUrl(t.url); !why.empty()) Bad(why);
        if (const std::string why = team::CheckTeamName(t.team); !why.empty()) Bad(why);
        const TeamGame g = Game(t.positional[0], gamesFolder);
        sql::Database db = sql::Database::Open(g.database);
        team::SetTeamLink(db, t.url, t.team);
        out << g.label << ": team " << t.team << " at " << team::MaskUrl(t.url) << ", " << team::WaitingCount(db)
            << " parts waiting for the next sync\n";
        return 0;
    }
    if (verb == "leave") {
        const TeamArgs t = Parse(args, false);
        if (t.positional.size() != 1) Bad("team leave needs one GAME");
        const TeamGame g = Game(t.positional[0], gamesFolder);
        sql::Database db = sql::Database::Open(g.database);
        team::ClearTeamLink(db);
        out << g.label << ": no team\n";
        return 0;
    }
    if (verb == "sync") {
        const TeamArgs t = Parse(args, false);
        if (t.positional.size() != 1) Bad("team sync needs one GAME");
        const TeamGame g = Game(t.positional[0], gamesFolder);
        {
            // An older morva stored URLs this one refuses (one holding a secret, say).
            sql::Database db = sql::Database::Open(g.database, sql::OpenMode::ReadOnly);
            // The stored URL is checked again under the current rules; one that fails is reported
            // as bad input instead of being used. The read-only handle closes at the end of this
            // block, before SyncOnce opens the database by path.
            const std::optional<team::TeamLink> link = team::ReadTeamLink(db);
            if (const std::string why = link ? team::CheckServerUrl(link->url) : ""; !why.empty())
                Bad(g.label + ": " + why + "; morva-cli team set GAME --url URL --team NAME");
        }
        const team::SyncOutcome o = team::SyncOnce(g.database, g.universe);
        if (o.noTeam) Bad(g.label + " has no team; morva-cli team set GAME --url URL --team NAME");
        if (o.Ok()) {
            out << "pushed " << o.pushed << ", pulled " << o.pulled;
            if (o.refused > 0) out << ", refused " << o.refused << " malformed or forged teammates' rows";
            out << "\n";
            return 0;
        }
        err << "morva-cli: " << o.error << " (" << o.waiting << " parts wait for the next sync)\n";
        // An unreachable or busy server gives 3 and any other failure 1; o.waiting tells how much
        // stays queued for the next sync.
        return o.unreachable ? 3 : 1;
    }
    if (verb == "status") {
        const TeamArgs t = Parse(args, false);
        if (t.positional.size() > 1) Bad("team status takes at most one GAME");
        if (t.positional.size() == 1) {
            const TeamGame g = Game(t.positional[0], gamesFolder);
            PrintStatus(out, g.label, g.database);
            return 0;
        }
        std::error_code ec;
        // Without a GAME every registered game is listed; a missing registry file is bad input,
        // while an empty registry prints nothing.
        if (!fs::is_regular_file(db::RegistryPath(gamesFolder), ec)) Bad("no registry in " + gamesFolder);
        for (const std::string& name : db::ListGameNames(gamesFolder)) {
            const std::string path = db::GameDatabasePath(gamesFolder, name);
            try {
                PrintStatus(out, name, path);
            } catch (const sql::Error&) {
                out << name << "\tno game database\n";
            }
        }
        return 0;
    }
    Bad("team needs set, leave, sync or status");
}

std::unique_ptr<team::TeamBackground> StartSessionTeamSync(const std::string& gameDatabase, int universeSize,
                                                           std::function<void(std::function<void()>)> post,
                                                           std::ostream& err) {
    try {
        sql::Database db = sql::Database::Open(gameDatabase, sql::OpenMode::ReadOnly);
        // No team or an unopenable database gives nullptr, so no background sync runs; callers
        // must accept a null result.
        if (!team::ReadTeamLink(db)) return nullptr;
    } catch (const sql::Error&) {
        return nullptr;
    }
    team::TeamBackground::Callbacks callbacks;
    // err is captured by reference, so it must outlive the TeamBackground; the text is copied into
    // the posted closure and written wherever post runs it.
    callbacks.status = [post, &err](const std::string& text) { post([&err, text] { err << text << "\n"; }); };
    return std::make_unique<team::TeamBackground>(gameDatabase, universeSize, std::move(callbacks));
}

void FinishSessionTeamSync(std::unique_ptr<team::TeamBackground>& sync, const std::string& gameDatabase,
                           int universeSize, std::ostream& err) {
    if (!sync) return;
    // The background sync is destroyed before the foreground syncer is made, so the two never work
    // on the database at the same time.
    sync.reset();
    team::TeamSyncer syncer(gameDatabase, universeSize);
    // With nothing waiting the server is not contacted and nothing is printed.
    if (syncer.Waiting() == 0) return;
    const team::SyncOutcome o = syncer.Sync();
    err << team::TeamStatusText(o) << "\n";
}

}  // namespace morva::cli
