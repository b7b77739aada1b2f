// Planets: landing, the planet's report, its products and colonists, the citadel with its
// planetary TransPort and shield generator, and Terra with its colonists. No capture shows a
// planet: the words are those community scripts wait for (phrases.md), the rest of each line is
// built in their style and unverified.
#include <algorithm>

#include "format.h"
#include "screens.h"
#include "session.h"

namespace practice {

// Linear search by registry number. It returns a pointer into game.Planets(), or nullptr when no
// planet has that id; Terra's id is handled by the callers, not here.
ScenarioPlanet* FindPlanet(Game& game, int id) {
    for (ScenarioPlanet& p : game.Planets())
        if (p.id == id) return &p;
    return nullptr;
}

namespace {

// Index 0, 1 and 2 of both products and colonists are fuel, organics and equipment, the order
// kGroupKeys and the product menus use.
std::string Contents(const ScenarioPlanet& p) {
    return "{\"fuel\": " + std::to_string(p.products[0]) + ", \"organics\": " + std::to_string(p.products[1]) +
           ", \"equipment\": " + std::to_string(p.products[2]) + ", \"colonists\": {\"fuel\": " +
           std::to_string(p.colonists[0]) + ", \"organics\": " + std::to_string(p.colonists[1]) +
           ", \"equipment\": " + std::to_string(p.colonists[2]) + "}, \"shields\": " + std::to_string(p.shields) + "}";
}

// Indexed by production group 0–2, so PlanetEvent accepts only -1 or 0–2 for group.
const char* const kGroupKeys[3] = {"fuel", "organics", "equipment"};

// The menu keys '1' to '3' map to product index 0 to 2 in TakeOrLeave.
const char* kWhich =
    "\x1b[1;33m(1)\x1b[0;35mFuel Ore, \x1b[1;33m(2)\x1b[0;35mOrganics, \x1b[1;33m(3)\x1b[0;35mEquipment ";

}  // namespace

// One line of the record per change of a planet's contents; group -1 for products.
void Session::PlanetEvent(int id, const std::string& action, const std::string& product, int qty, int group) {
    // Fields are joined in a fixed order, ending with contents_after, so the state recorded is the
    // planet after the change.
    std::string fields = Record::Field("sector", player_->sector) + ", " + Record::Field("planet", id) + ", " +
                         Record::Field("action", action) + ", " + Record::Field("product", product) + ", " +
                         Record::Field("qty", qty) + ", \"group\": " +
                         (group < 0 ? std::string("null") : "\"" + std::string(kGroupKeys[group]) + "\"") +
                         ", \"contents_after\": ";
    // Terra records only its colonist count. Any other id found records its full contents through
    // Contents.
    if (id == kTerraId) {
        fields += "{\"colonists\": " + std::to_string(game_.TerraColonists()) + "}";
    } else if (const ScenarioPlanet* planet = FindPlanet(game_, id)) {
        fields += Contents(*planet);
    }
    game_.Events().Write(player_->name, "planet", fields);
}

// Terra is listed only in sector 1, ahead of the scenario planets there. list and here grow
// together, so here's ids follow the order shown.
void Session::Land() {
    Out(Echo('L') + "\x1b[1;44m<Preparing ship to land on planet surface>" + kEol + kCrLf);
    std::string list;
    std::vector<int> here;
    if (player_->sector == 1) {
        list += "   \x1b[35m<\x1b[1;33m" + std::to_string(kTerraId) + "\x1b[0;35m> \x1b[32mTerra" + kEol;
        here.push_back(kTerraId);
    }
    for (const ScenarioPlanet& p : game_.Planets())
        if (p.sector == player_->sector) {
            list += "   \x1b[35m<\x1b[1;33m" + std::to_string(p.id) + "\x1b[0;35m> \x1b[32m" + p.name + kEol;
            here.push_back(p.id);
        }
    // An empty list means neither Terra nor any scenario planet is here.
    if (list.empty()) {
        Out(std::string("\x1b[1;31mThere isn't a planet in this sector.") + kEol + kCrLf);
        return;
    }
    // Without a planet scanner the one planet of a sector takes the ship straight down.
    if (here.size() == 1 && !player_->planetScanner) {
        LandOn(here[0]);
        return;
    }
    // With two or more planets, or a planet scanner, the player picks by registry number.
    Out("\x1b[32mRegistry# and Planet Name" + std::string(kEol) + list + kCrLf);
    AskLine("\x1b[35mLand on which planet \x1b[1;33m<Q to abort>\x1b[0;35m ? ", [this](const std::string& typed) {
        const int id = static_cast<int>(Number(typed, 0));
        // Terra's id is accepted only in sector 1; elsewhere it goes through the scenario planet
        // search like any other number.
        if (id == kTerraId && player_->sector == 1) {
            LandOn(id);
            return;
        }
        const ScenarioPlanet* planet = FindPlanet(game_, id);
        if (!planet) {
            Out(std::string("\x1b[1;31mInvalid registry number, landing aborted.") + kEol + kCrLf);
            return;
        }
        // A planet that exists but lies in another sector is refused, so a registry number cannot
        // land the ship elsewhere.
        if (planet->sector != player_->sector) {
            Out(std::string("\x1b[1;31mThat planet is not in this sector.") + kEol + kCrLf);
            return;
        }
        LandOn(id);
    }, 6, true);
}

void Session::LandOn(int id) {
    // Terra goes to its own screen, which returns to space and never shows the planet prompt.
    if (id == kTerraId && player_->sector == 1) {
        TerraLanding();
        return;
    }
    Out("\x1b[1;33mLanding sequence engaged..." + std::string(kEol) + kCrLf);
    PlanetReport(id);
    PlanetPrompt(id);
}

// The planet display of landing, D and Enter. phrases.md gives its words: "Planet #", the column
// heads, "Fighters        N/A", "Planet has a level" (level word 5, treasury word 9) and
// "Planetary Defense Shielding Power Level ="; the figures in the columns and the build rates
// are the practice game's own.
void Session::PlanetReport(int id) {
    // An unknown id prints nothing.
    const ScenarioPlanet* p = FindPlanet(game_, id);
    if (!p) return;
    static const int kBuildRate[3] = {3, 7, 20};  // colonists a day's unit of each product takes
    // The first cell is right-aligned in 9 columns and every later one in 10, each after a space.
    // A cell wider than its column gets no padding, and the min keeps the unsigned subtraction
    // from wrapping.
    auto row = [](const std::string& item, const std::vector<std::string>& cells) {
        std::string line = "\x1b[1;36m" + PadRight(item, 9) + "\x1b[0;32m";
        std::size_t width = 9;  // "Fighters        N/A": eight spaces
        for (const std::string& c : cells) {
            line += " " + std::string(width - std::min(width, c.size()), ' ') + c;
            width = 10;
        }
        return line + kEol;
    };
    std::string out = "\x1b[32mPlanet \x1b[1;33m#" + std::to_string(p->id) + "\x1b[0;32m in sector \x1b[1;33m" +
                      std::to_string(p->sector) + "\x1b[0;32m: " + p->name + kEol +
                      "\x1b[32mCreated by: \x1b[1;36m" + (p->owner.empty() ? std::string("unknown") : p->owner) + kEol + kCrLf +
                      "\x1b[35m  Item    Colonists  Colonists    Daily     Planet      Ship      Planet" + kEol +
                      "\x1b[35m           (1000s)   2 Build 1   Product    Amount     Amount     Maximum" + kEol +
                      "\x1b[35m -------  ---------  ---------  ---------  ---------  ---------  ---------" + kEol;
    // The columns are colonists, build rate, daily product (colonists / rate, rounded down),
    // planet amount, ship amount and planet maximum. Example: 100 fuel colonists give 100 / 3 = 33
    // a day. p->room is the same maximum for every product.
    for (int k = 0; k < 3; ++k)
        out += row(kProductNames[k], {Commas(p->colonists[k]), std::to_string(kBuildRate[k]),
                                      Commas(p->colonists[k] / kBuildRate[k]), Commas(p->products[k]),
                                      Commas(player_->cargo[k]), Commas(p->room)});
    out += row("Fighters", {"N/A", "N/A", "0", Commas(p->fighters), Commas(player_->fighters), "N/A"});
    // Citadel, treasury and shield lines appear only when the citadel level is above 0.
    if (p->citadel > 0)
        out += std::string(kCrLf) + "\x1b[32mPlanet has a level \x1b[1;33m" + std::to_string(p->citadel) +
               "\x1b[0;32m Citadel, treasury contains \x1b[1;33m" + Commas(p->treasury) + "\x1b[0;32m credits." + kEol +
               "\x1b[32mPlanetary Defense Shielding Power Level = \x1b[1;33m" + Commas(p->shields) + kEol;
    Out(out + kCrLf);
}

// Terra gives colonists, as many as the holds take; the ship is back in space afterwards.
void Session::TerraLanding() {
    Out("\x1b[1;44m<Land on Terra>" + std::string(kEol) + kCrLf + "\x1b[1;33mLanding sequence engaged..." + kEol + kCrLf +
        "\x1b[32mPlanet \x1b[1;33m#1\x1b[0;32m in sector \x1b[1;33m1\x1b[0;32m: Terra" + kEol + kCrLf +
        "\x1b[32mThere are currently \x1b[1;33m" + Commas(game_.TerraColonists()) +
        "\x1b[0;32m colonists ready to leave Terra." + kEol + kCrLf);
    // Neither answer shows the planet prompt afterwards, so the ship is back in space either way.
    AskKey("\x1b[35mDo you wish to \x1b[1;33m(L)eave or (T)ake\x1b[0;35m Colonists? [T] ", [this](char key) {
        if (Upper(key) == 'L') {
            Out(std::string("L") + kEol + "\x1b[32mTerra has no use for more colonists." + kEol + kCrLf);
            return;
        }
        Out(std::string("T") + kEol);
        // Negative empty holds are clamped to 0. Example: 40 empty holds and 1,000 colonists on
        // Terra offer 40.
        const int room = std::max(0, player_->EmptyHolds());
        const int most = static_cast<int>(std::min<long long>(room, game_.TerraColonists()));
        AskLine("\x1b[35mHow many groups of Colonists do you want to take ([\x1b[1;33m" + std::to_string(most) +
                    "\x1b[0;35m] empty holds) ? ",
                [this, most](const std::string& typed) {
                    // most is Number's second argument, the same figure the brackets show.
                    const long long qty = Number(typed, most);
                    if (qty > game_.TerraColonists()) {
                        Out(std::string("\x1b[1;31mThere aren't that many on Terra!") + kEol + kCrLf);
                        return;
                    }
                    if (qty > player_->EmptyHolds()) {
                        Out(std::string("\x1b[1;31mYou don't have room for that many!") + kEol + kCrLf);
                        return;
                    }
                    // Zero or a negative amount changes nothing and prints nothing, after the two
                    // limit checks have passed.
                    if (qty <= 0) return;
                    // Terra's count and the ship's single colonist pool change together, then the
                    // record is written with group -1, since Terra has no production groups.
                    game_.TerraColonists() -= qty;
                    player_->colonists += static_cast<int>(qty);
                    PlanetEvent(kTerraId, "take", "colonists", static_cast<int>(qty), -1);
                    Out("\x1b[32mThe Colonists file aboard your ship, eager to head out." + std::string(kEol) + kCrLf +
                        "\x1b[32mYou return to your ship and leave the planet." + kEol + kCrLf);
                },
                6, true);
    });
}

void Session::PlanetPrompt(int id) {
    AskKey("\x1b[35mPlanet command \x1b[1;33m(?=help)\x1b[0;35m [D] ", [this, id](char key) {
        const char choice = Upper(key);
        // Q returns without a planet prompt; every other branch either calls PlanetPrompt again or
        // hands on to a routine that does.
        if (choice == 'Q') {
            Out(Echo(key) + "\x1b[32mBlasting off from the planet." + kEol + kCrLf);
            return;  // the command prompt follows
        }
        // T moves products and S moves colonists. Both go through the same stores question and
        // then TakeOrLeave.
        if (choice == 'T' || choice == 'S') {
            Out(Echo(key) + (choice == 'T' ? "\x1b[1;44m<Take/Leave Products>" : "\x1b[1;44m<Load/Unload Colonists>") +
                kEol + kCrLf);
            AskKey("\x1b[35mDisplay the planet's stores? \x1b[1;33m(Y/N)\x1b[0;35m [N] ", [this, id, choice](char k) {
                Out(std::string(Upper(k) == 'Y' ? "Yes" : "No") + kEol + kCrLf);
                if (Upper(k) == 'Y') {
                    // The colonist figure shown is the sum of the three production groups.
                    if (const ScenarioPlanet* p = FindPlanet(game_, id))
                        Out("\x1b[32mFuel Ore \x1b[1;33m" + Commas(p->products[0]) + "\x1b[0;32m  Organics \x1b[1;33m" +
                            Commas(p->products[1]) + "\x1b[0;32m  Equipment \x1b[1;33m" + Commas(p->products[2]) +
                            "\x1b[0;32m  Colonists \x1b[1;33m" +
                            Commas(p->colonists[0] + p->colonists[1] + p->colonists[2]) + kEol + kCrLf);
                }
                TakeOrLeave(id, choice == 'S');
            });
            return;
        }
        if (choice == 'F') {
            Out(Echo(key));
            PlanetFighters(id);
            return;
        }
        if (choice == 'A') {
            Out(Echo(key) + "\x1b[1;44m<Take all>" + kEol + kCrLf);
            // TakeAll prints its own lines and returns, so the prompt is asked again here.
            TakeAll(id);
            PlanetPrompt(id);
            return;
        }
        if (choice == 'C') {
            Out(Echo(key));
            const ScenarioPlanet* planet = FindPlanet(game_, id);
            // Only a planet still without a citadel is refused in FedSpace; an existing citadel
            // can be entered anywhere.
            if (planet && planet->citadel == 0 && game_.World().At(planet->sector).fedSpace) {
                Out(std::string("\x1b[1;31mCitadels are not allowed in FedSpace.") + kEol + kCrLf);
                PlanetPrompt(id);
                return;
            }
            if (planet && planet->citadel > 0) {
                // phrases.md "Citadel treasury contains": the rest of the line is built.
                Out(std::string("\x1b[1;44m<Enter Citadel>") + kEol + kCrLf +
                    "\x1b[32mCitadel treasury contains \x1b[1;33m" + Commas(planet->treasury) + "\x1b[0;32m credits." +
                    kEol + kCrLf);
                Citadel(id);
                return;
            }
            // phrases.md "Do you wish to construct one?": the sentence before it is built.
            AskKey("\x1b[35mThis planet has no Citadel. Do you wish to construct one? \x1b[1;33m(Y/N)\x1b[0;35m [N] ",
                   [this, id](char) {
                       // Whatever key is pressed, the answer printed is No and the planet prompt
                       // returns, so no citadel is built here.
                       Out(std::string("No") + kEol + kCrLf);
                       PlanetPrompt(id);
                   });
            return;
        }
        // D echoes its letter while Enter echoes nothing; both redraw the report.
        if (choice == 'D' || choice == '\r') {
            Out(std::string(choice == 'D' ? "D" : "") + kEol + kCrLf);
            PlanetReport(id);
            PlanetPrompt(id);
            return;
        }
        Out(Echo(key) + "\x1b[32m<T> Take or Leave Products  <A> Take all  <F> Fighters  <S> Take or Leave Colonists  <C> Enter Citadel  "
                        "<Q> Leave the planet" + kEol + kCrLf);
        PlanetPrompt(id);
    });
}

void Session::TakeOrLeave(int id, bool colonists) {
    // phrases.md "(L)eave or (T)ake Product? [T]": the question's start is the colonists' one.
    AskKey(std::string("\x1b[35mDo you wish to \x1b[1;33m(L)eave or (T)ake\x1b[0;35m ") +
               (colonists ? "Colonists" : "Product") + "? [T] ",
           [this, id, colonists](char key) {
               // Any key other than L means take.
               const bool take = Upper(key) != 'L';
               Out(std::string(take ? "T" : "L") + kEol);
               // phrases.md "Which product are you leaving?" and "Which production group are you
               // changing?", the choices after them built.
               AskKey(std::string(colonists ? "\x1b[35mWhich production group are you changing? "
                                            : take ? "\x1b[35mWhich product are you taking? "
                                                   : "\x1b[35mWhich product are you leaving? ") +
                          kWhich,
                      [this, id, colonists, take](char k) {
                          // Keys '1' to '3' give kind 0 to 2. Any other key returns to the planet
                          // prompt with nothing moved.
                          const int kind = k - '1';
                          if (kind < 0 || kind > 2) {
                              Out(kCrLf);
                              PlanetPrompt(id);
                              return;
                          }
                          Out(std::string(1, k) + kEol);
                          MoveCargo(id, colonists, take, kind);
                      });
           });
}

// Between the holds and the planet: the default is as many as there are and fit.
void Session::MoveCargo(int id, bool colonists, bool take, int kind) {
    ScenarioPlanet* planet = FindPlanet(game_, id);
    if (!planet) return;
    int& stock = colonists ? planet->colonists[kind] : planet->products[kind];
    // Taking offers the smaller of the planet's stock and the empty holds, never below 0. Example:
    // 500 Fuel Ore and 120 empty holds offer 120. Colonists share one pool aboard, whichever group
    // they came from.
    int& aboard = colonists ? player_->colonists : player_->cargo[kind];
    // Leaving offers all aboard, whether the planet has room or not.
    const int most = take ? std::max(0, std::min(stock, player_->EmptyHolds())) : aboard;
    const std::string what = colonists ? "groups of Colonists" : "holds of \x1b[1;36m" + std::string(kProductNames[kind]) + "\x1b[0;35m";
    // most is fixed when the question is asked and passed to Number as the fallback for the
    // answer.
    AskLine("\x1b[35mHow many " + what + " do you want to " + (take ? "take" : "leave") + " ([\x1b[1;33m" +
                std::to_string(most) + "\x1b[0;35m] " + (take ? "empty holds" : "on board") + ") ? ",
            [this, id, colonists, take, kind, most](const std::string& typed) {
                // The planet is looked up again and the references rebuilt, because the answer
                // arrives after MoveCargo has returned.
                ScenarioPlanet* p = FindPlanet(game_, id);
                int& have = colonists ? p->colonists[kind] : p->products[kind];
                int& held = colonists ? player_->colonists : player_->cargo[kind];
                const long long qty = Number(typed, most);
                // Only the first failing check prints. For leaving, the planet's room caps each
                // product or group. Example: room 1,000 with 900 present refuses leaving 150. An
                // amount of 0 or less passes every check and changes nothing.
                if (take && qty > have) {
                    Out(std::string("\x1b[1;31mThere aren't that many on the planet!") + kEol + kCrLf);
                } else if (take && qty > player_->EmptyHolds()) {
                    Out(std::string("\x1b[1;31mYou don't have room for that many in your holds!") + kEol + kCrLf);
                } else if (!take && qty > held) {
                    Out(std::string("\x1b[1;31mYou don't have that many!") + kEol + kCrLf);
                } else if (!take && have + qty > p->room) {
                    // phrases.md: a colonist group with some room left answers "They don't have room
                    // for that many "; the end of the line is built.
                    Out(std::string(colonists && have < p->room ? "\x1b[1;31mThey don't have room for that many Colonists!"
                                                               : "\x1b[1;31mThere isn't room on the planet for that many!") +
                        kEol + kCrLf);
                } else if (qty > 0) {
                    // The planet and the holds change by the same amount in opposite directions.
                    // The record carries the group only for colonists and -1 for products.
                    const int n = static_cast<int>(qty);
                    have += take ? -n : n;
                    held += take ? n : -n;
                    PlanetEvent(id, take ? "take" : "leave", colonists ? "colonists" : RecordProduct(kind), n,
                                colonists ? kind : -1);
                    // phrases.md "You load the " and "The Colonists disembark to ", completed in the
                    // form a parser's expressions give ("You load the Fuel Ore aboard your ship.").
                    const std::string product = kProductNames[kind];
                    Out(std::string("\x1b[32m") +
                        (colonists ? (take ? "The Colonists file aboard your ship."
                                           : "The Colonists disembark to the " + product + " production group.")
                                   : (take ? "You load the " + product + " aboard your ship."
                                           : "You unload the " + product + " from your ship.")) +
                        kEol + kCrLf);
                }
                // Every outcome, refusal or move, comes back to the planet prompt.
                PlanetPrompt(id);
            },
            6, true);
}

// phrases.md "Do you wish to (L)eave or (T)ake Fighters? [T]" and "How many Fighters do you want
// to take"; the defaults in brackets follow the products' amount prompts.
void Session::PlanetFighters(int id) {
    AskKey("\x1b[35mDo you wish to \x1b[1;33m(L)eave or (T)ake\x1b[0;35m Fighters? [T] ", [this, id](char key) {
        const bool take = Upper(key) != 'L';
        Out(std::string(take ? "T" : "L") + kEol);
        const ScenarioPlanet* p = FindPlanet(game_, id);
        // Taking offers all the planet's fighters and leaving offers all the ship's, and that
        // figure is also the limit checked below.
        const int most = take ? p->fighters : player_->fighters;
        AskLine("\x1b[35mHow many Fighters do you want to " + std::string(take ? "take" : "leave") + " ([\x1b[1;33m" +
                    std::to_string(most) + "\x1b[0;35m] " + (take ? "on the planet" : "on board") + ") ? ",
                [this, id, take, most](const std::string& typed) {
                    const long long qty = Number(typed, most);
                    ScenarioPlanet* q = FindPlanet(game_, id);
                    // most is the count when the question was asked, so the limit compares against
                    // that figure rather than a fresh one.
                    if (qty > most) {
                        Out(std::string("\x1b[1;31mThere aren't that many!") + kEol + kCrLf);
                    } else if (qty > 0) {
                        const int n = static_cast<int>(qty);
                        // Fighters move both ways by the same amount. Zero or negative amounts
                        // skip this and only reprompt.
                        q->fighters += take ? -n : n;
                        player_->fighters += take ? n : -n;
                        PlanetEvent(id, take ? "take" : "leave", "fighters", n, -1);
                        Out("\x1b[32mThe planet now has \x1b[1;33m" + Commas(q->fighters) + "\x1b[0;32m fighters." + kEol +
                            kCrLf);
                    }
                    PlanetPrompt(id);
                },
                7, true);
    });
}

// Every product the holds take, Fuel Ore first, each with the line a single take prints.
void Session::TakeAll(int id) {
    // An unknown id loads nothing and prints nothing, not even the closing blank line.
    ScenarioPlanet* p = FindPlanet(game_, id);
    if (!p) return;
    for (int kind = 0; kind < 3; ++kind) {
        // EmptyHolds is read again for each product, after the earlier ones have been loaded.
        // Example: 50 empty holds, 30 Fuel Ore and 100 Organics on the planet load 30 and 20, and
        // no Equipment.
        const int n = std::max(0, std::min(p->products[kind], player_->EmptyHolds()));
        // A product with none on the planet, or with no room left, is skipped without a line or a
        // record.
        if (n == 0) continue;
        p->products[kind] -= n;
        player_->cargo[kind] += n;
        PlanetEvent(id, "take", RecordProduct(kind), n, -1);
        Out("\x1b[32mYou load the " + std::string(kProductNames[kind]) + " aboard your ship." + kEol);
    }
    Out(kCrLf);
}

}  // namespace practice
