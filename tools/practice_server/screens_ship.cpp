// Prompts, the ship's info display, quick stats and the settings screens.
#include <algorithm>
#include <iterator>

#include "format.h"
#include "screens.h"
#include "session.h"

namespace practice::screens {

namespace {

// Shared ending of the command and computer prompts: a time-left field fixed at zeros, then the
// sector number in brackets and the help hint. The caller supplies the opening words.
std::string PromptTail(int sector) {
    return "\x1b[1;33mTL\x1b[0;33m=\x1b[1m00:00:00\x1b[0;35m]\x1b[1;37m:\x1b[0;35m[\x1b[1;36m" + std::to_string(sector) +
           "\x1b[0;35m] (\x1b[1;33m?=Help\x1b[0;35m)? ";
}

// Builds one label-and-value row of the info display, ending in kEol. The value colour defaults to
// the plain set, so callers pass another only for names and fixed text.
std::string InfoLine(const char* label, const std::string& value, const char* valueColour = "\x1b[36m") {
    return std::string("\x1b[35m") + label + "\x1b[1;33m: " + valueColour + value + kEol;
}

// Any negative alignment reads Shady, exactly zero reads Neutral and any positive value reads
// Tolerant. For example, -5 shows as Shady and 1 as Tolerant.
const char* AlignmentName(int alignment) {
    if (alignment < 0) return "Shady";
    return alignment == 0 ? "Neutral" : "Tolerant";
}

}  // namespace

// "You have been promoted to Private!" at 2 points, "Private 1st Class" at 4, each
// rank after at twice the points of the one before.
const char* RankName(int experience) {
    static const char* const kRanks[] = {"Civilian",        "Private",          "Private 1st Class", "Lance Corporal",
                                         "Corporal",        "Sergeant",         "Staff Sergeant",    "Gunnery Sergeant",
                                         "1st Sergeant",    "Sergeant Major",   "Warrant Officer",   "Chief Warrant Officer",
                                         "Ensign",          "Lieutenant J.G.",  "Lieutenant",        "Lieutenant Commander",
                                         "Commander",       "Captain",          "Commodore",         "Rear Admiral",
                                         "Vice Admiral",    "Admiral",          "Fleet Admiral"};
    // Each pass doubles the points needed for the next rank and stops at the last entry. Fleet
    // Admiral, index 22, needs 4,194,304 points, and anything above that stays there. For 5 points
    // the loop passes 2 and 4, fails at 8, and gives index 2. Zero or negative experience stays
    // Civilian.
    int rank = 0;
    for (long long needed = 2; rank + 1 < static_cast<int>(std::size(kRanks)) && experience >= needed; needed *= 2) ++rank;
    return kRanks[rank];
}

// A title screen of the practice server's own, drawn with cursor moves as the
// game's is; the text after it is "[Pause]".
std::string Splash() {
    // Clears the screen and homes the cursor first, so every later piece is placed by an absolute
    // cursor move rather than by line breaks.
    std::string out = "\x1b[2J\x1b[H\x1b[1;36m\x1b[0m\r\n";
    // Rows 6 to 8 at column 18 form the framed title: a 44-byte bar above and below, and the title
    // row with an edge byte at each end.
    out += "\x1b[6;18H\x1b[1;34m" + std::string(44, '\xdc');
    out += "\x1b[7;18H\x1b[0;34m\xdb\x1b[1;36m    T R A D E   W A R S   P R A C T I C E   \x1b[0;34m\xdb";
    out += "\x1b[8;18H\x1b[1;34m" + std::string(44, '\xdf');
    // Each decoration carries its own cursor move and colour, so their order in this array does
    // not change the picture.
    const char* const stars[] = {"\x1b[3;9H\x1b[32m1", "\x1b[4;9H0", "\x1b[11;30H\x1b[1;32m\xb0\xb1\xb2",
                                 "\x1b[12;58H\x1b[0;32m1 0 1", "\x1b[14;12H\xfe", "\x1b[15;66H\x1b[1;32m\xdc\xdf"};
    for (const char* star : stars) out += star;
    // Leaves the cursor at row 17, column 1 with attributes reset, so the caller's text starts
    // below the artwork.
    return out + "\x1b[17;1H\x1b[0m\r\n";
}

// The command prompt adds a closing colon after the help hint; the computer prompt below ends at
// the question mark.
std::string CommandPrompt(int sector) { return "\x1b[35mCommand [" + PromptTail(sector) + ": "; }

std::string ComputerPrompt(int sector) { return "\x1b[35mComputer command [" + PromptTail(sector); }

std::string InfoDisplay(const Player& p, const Game& game) {
    // Total Holds names only products with cargo above zero, in product order, then the empty
    // count. With 50 holds and cargo of 10, 0 and 5, it reads 50, the first and third product
    // names with 10 and 5, then Empty with whatever EmptyHolds returns.
    std::string holds = std::to_string(p.holds) + " -";
    for (int product = 0; product < 3; ++product) {
        if (p.cargo[product] > 0) {
            holds += std::string("\x1b[0;32m ") + kProductNames[product] + "\x1b[1;33m=\x1b[36m" +
                     std::to_string(p.cargo[product]);
        }
    }
    holds += "\x1b[0;32m Empty\x1b[1;33m=\x1b[36m" + std::to_string(p.EmptyHolds());
    std::string out = std::string("\x1b[1;44m<Info>") + kEol + kCrLf;
    out += InfoLine("Trader Name    ", std::string(RankName(p.experience)) + " " + p.name, "\x1b[0;32m");
    // Built by hand rather than with InfoLine because the value mixes the experience, fixed words,
    // the signed alignment and its name in several colours.
    out += "\x1b[35mRank and Exp   \x1b[1;33m: \x1b[36m" + std::to_string(p.experience) +
           "\x1b[0;32m points\x1b[1;33m,\x1b[0;32m Alignment\x1b[1;33m=\x1b[36m" + std::to_string(p.alignment) +
           " \x1b[31m" + AlignmentName(p.alignment) + kEol;
    out += InfoLine("Ship Name      ", p.shipName, "\x1b[0;32m");
    // Ship type and the kill count are fixed text; only the ported count comes from the player.
    out += "\x1b[35mShip Info      \x1b[1;33m: \x1b[0;32mPractice Yards \x1b[0m\x1b[32mMerchant Cruiser \x1b[35mPorted" +
           std::string("\x1b[1;33m=\x1b[36m") + std::to_string(p.ported) + " \x1b[0;35mKills\x1b[1;33m=\x1b[36m0" + kEol;
    // The build date and the turns per warp are fixed values, not read from the player or the
    // game.
    out += InfoLine("Date Built     ", "12:00:00 PM Sun Aug 17, 2053", "\x1b[0;32m");
    out += InfoLine("Turns to Warp  ", "1", "\x1b[0;32m");
    out += InfoLine("Current Sector ", std::to_string(p.sector));
    out += InfoLine("Turns left     ", std::to_string(p.turns));
    out += InfoLine("Total Holds    ", holds);
    out += InfoLine("Fighters       ", Commas(p.fighters));
    out += InfoLine("Shield points  ", Commas(p.shields));
    out += InfoLine("Ether Probes   ", std::to_string(p.etherProbes));
    // The scanner row always appears and names which of the two scanners the player has.
    out += InfoLine("LongRange Scan ", p.holoScanner ? "Holographic Scanner" : "Density Scanner");
    // The psychic probe and TransWarp rows appear only when the player has them; neither is ever
    // shown with a No value.
    if (p.psychicProbe) out += InfoLine("Psychic Probe  ", "Yes");
    if (p.transWarp) out += InfoLine("TransWarp Drive", "Type 1");
    out += InfoLine("Credits        ", Commas(p.credits));
    (void)game;
    return out + kCrLf;
}

// The two-tone status box of "/": fields joined by a bar, about 79 columns a line.
std::string QuickStats(const Player& p) {
    // Only the fields built from the player change; the rest are fixed texts such as Col 0. The
    // order here is the order on screen.
    const std::vector<std::string> fields = {
        "Sect " + std::to_string(p.sector), "Turns " + Commas(p.turns), "Creds " + Commas(p.credits),
        "Figs " + Commas(p.fighters), "Shlds " + Commas(p.shields), "Hlds " + std::to_string(p.holds),
        "Ore " + std::to_string(p.cargo[0]), "Org " + std::to_string(p.cargo[1]), "Equ " + std::to_string(p.cargo[2]),
        "Col 0", "Phot 0", "Armd 0", "Lmpt 0", "GTorp 0", std::string("TWarp ") + (p.transWarp ? "1" : "No"), "Clks 0",
        "Beacns 0", "AtmDt 0", "Crbo 0", "EPrb " + std::to_string(p.etherProbes), "MDis 0",
        std::string("PsPrb ") + (p.psychicProbe ? "Yes" : "No"), "PlScn No",
        std::string("LRS ") + (p.holoScanner ? "Holo" : "Dens"), "Aln " + std::to_string(p.alignment),
        "Exp " + std::to_string(p.experience), "Ship 1 MerCru"};
    // Each line starts with one space, so a size above one means the line already holds a field
    // and needs the separator byte first.
    std::vector<std::string> lines{" "};
    for (const auto& field : fields) {
        std::string& line = lines.back();
        // A field moves to a new line when the separator byte plus the field would take the line
        // past 76 bytes. The first field on a line is never moved, however long. For example, a
        // 70-byte line and a 10-byte field give 81, so the field starts the next line.
        if (line.size() > 1 && line.size() + 1 + field.size() > 76) {
            lines.push_back(" " + field);
        } else {
            line += (line.size() > 1 ? "\xb3" : "") + field;
        }
    }
    std::string out = std::string(kEol) + kCrLf;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // PadRight widens each line to 79 columns, so the background colour runs across the whole
        // row.
        const std::string text = PadRight(lines[i], 79);
        // Even-indexed lines, starting with the first, get black on white and end with kEol. Odd
        // lines keep the current colours and end with kCrLf, which gives the alternating bands.
        out += i % 2 == 0 ? "\x1b[30;47m" + text + kEol : text + kCrLf;
    }
    return out + kCrLf;
}

std::string GameSettings(const Game& game) {
    const Universe& world = game.World();
    const GameOptions& options = game.Options();
    // Sums fighters and both kinds of mine over sectors 1 to Size, so sector numbers are treated
    // as one-based. The long long totals leave room for large universes.
    long long fighters = 0, mines = 0;
    for (int s = 1; s <= world.Size(); ++s) {
        fighters += world.At(s).fighters.count;
        mines += world.At(s).armidMines + world.At(s).limpetMines;
    }
    const std::string g = "\x1b[32m", c = "\x1b[1;36m", back = "\x1b[0;32m";
    std::string out = std::string("\x1b[2J         \x1b[1;31mTrade Wars 2002 Game Configuration and Status") + kEol + kCrLf;
    // Starting values, limits, the wave duration and the version are fixed texts. Sector, port and
    // planet counts, the StarDock sector and the seed come from the running game.
    out += g + " Initial Turns per day " + c + "20000" + back + ", fighters " + c + "2500" + back + ", credits " + c +
           "50,000" + back + ", holds " + c + "50" + back + "." + kEol;
    out += g + " Inactive players will be deleted after " + c + "30" + back + " days." + kEol;
    out += g + " Maximum players " + c + "200" + back + ", sectors " + c + std::to_string(world.Size()) + back +
           ", ports " + c + std::to_string(world.PortCount()) + back + ", planets " + c +
           std::to_string(world.PlanetCount()) + back + "." + kEol;
    out += g + " The Maximum number of Planets per sector: " + c + "3" + back + ",  Traders on a Corp: " + c + "3" +
           back + "," + kEol;
    out += g + "                Ships per FedSpace Sector: " + c + "3" + back + "." + kEol + kCrLf;
    // A 3.34b server leaves this line out; 3.14 printed it ("The StarDock is located in sector 993.").
    if (options.stardockInStatus) {
        out += g + "         The StarDock is located in sector " + c + std::to_string(world.StarDock()) + back + "." + kEol;
    }
    out += g + "         Photon Missile Wave duration is " + c + "1" + back + " seconds." + kEol;
    out += g + "         Ver# " + c + "3.34b Practice" + back + " running under " + c + "TWGS" + back + "." + kEol +
           kCrLf;
    out += g + "         This game was generated from seed " + c + std::to_string(options.seed) + back + "." + kEol +
           kCrLf;
    // The timestamp is whatever game.Now returns, set between the banner marks.
    out += "\x1b[1;33m-=-=-=-  \x1b[0;35mCurrent Stats for " + game.Now() + "\x1b[1;33m -=-=-=-" + kEol + kCrLf;
    const std::string y = "\x1b[1;33m ";
    // Net worth, the Citadel share, the Good share and the corporation count are fixed texts, not
    // computed.
    out += y + Commas(world.PortCount()) + " " + back + "ports are open for business and have a net worth of " +
           "\x1b[1;33m0" + back + "." + kEol;
    out += y + std::to_string(world.PlanetCount()) + " " + back + "planets exist in the universe, \x1b[1;33m0" + back +
           "% have Citadels." + kEol;
    // Counts every session in Online, including those whose Trader is null, which WhosPlaying
    // leaves out.
    out += y + std::to_string(game.Online().size()) + " " + back + "Traders (\x1b[35m100% Good\x1b[32m) are active in the game." +
           kEol;
    // The fighter and mine totals are the sums from the loop at the top, printed with Commas.
    out += y + Commas(fighters) + " " + back + "Fighters and \x1b[1;33m" + Commas(mines) + " " + back +
           "Mines are in use throughout the Universe." + kEol;
    out += y + "0 " + back + "Corporations are in business." + kEol + kCrLf;
    return out;
}

// The display-mode line reads "- Compact" or "- Long"; no other line may hold either.
// No capture shows the personal settings screen: unverified.
std::string PersonalSettings(const Player& p) {
    // Formats one menu row as key, label and value. The labels are padded in the literals so the
    // values line up.
    auto line = [](const char* key, const char* label, const std::string& value) {
        return std::string("\x1b[32m  ") + key + " \x1b[35m- \x1b[36m" + label + " \x1b[35m- \x1b[1;33m" + value + kEol;
    };
    std::string out = std::string("\x1b[1;44m<Personal Settings>") + kEol + kCrLf;
    // ANSI graphics and animation are fixed; the radio channel, comm-link and display mode come
    // from the player.
    out += line("1", "ANSI graphics           ", "On");
    out += line("2", "Animation display       ", "Off");
    out += line("3", "Sub-space radio channel ", std::to_string(p.radioChannel));
    out += line("4", "Federation comm-link    ", p.fedCommOn ? "On" : "Off");
    out += line("A", "Display mode            ", p.longDisplay ? "Long" : "Compact");
    // Ends on the settings prompt with no line break, so the cursor waits after the question mark.
    return out + kCrLf + "\x1b[35mSettings command (\x1b[1;33m?=Help\x1b[0;35m)? ";
}

std::string WhosPlaying(const Game& game) {
    // The title is padded to 77 columns so the blue background covers the whole header row.
    std::string out = "\x1b[1;44m" + PadRight("                               Who's Playing", 77) + kEol + kCrLf;
    std::vector<std::pair<std::string, std::string>> names;
    for (const Session* session : game.Online()) {
        // Sessions whose Trader is null are skipped, so they never reach the list.
        if (session->Trader()) names.push_back({session->TraderName(), RankName(session->Trader()->experience)});
    }
    // Sorting the pairs orders them by trader name first, and by rank text only when two names
    // match.
    std::sort(names.begin(), names.end());
    // Each row shows the rank before the name, as the info display's Trader Name row does.
    for (const auto& [name, rank] : names) out += "\x1b[32m" + rank + " \x1b[1;36m" + name + kEol;
    return out + kCrLf;
}

// The practice server's own command list, not the game's help screen.
std::string Help() {
    // The heading uses SGR codes 1, 5 and 31: bold, blinking red.
    std::string out = std::string("\x1b[1;5;31m<Help>") + kEol + kCrLf;
    const char* const lines[] = {
        "<D> Re-Display Sector  <C> Onboard Computer   <S> Long Range Scan",
        "<P> Port and Trade     <I> Ship Information   <F> Take or Leave Fighters",
        "<M> Move to a Sector   <V> View Game Status   </> Quick-stats",
        "<J> Jettison Cargo",
        "<`> Fed. Comm-Link     <'> Sub-Space Radio    <#> Who's Playing",
        "<Q> Quit and Exit      a sector number moves there"};
    // Each command row is indented one space and drawn in bold cyan.
    for (const char* text : lines) out += std::string("\x1b[1;36m ") + text + kEol;
    return out + kCrLf;
}

}  // namespace practice::screens
