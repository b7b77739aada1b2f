// Input machinery and the way into the game: name, server menu, game menu,
// today's log, the welcome screens and the first sector display.
#include "session.h"

#include <algorithm>
#include <cctype>

#include "format.h"
#include "screens.h"

namespace practice {

Session::Session(Game& game) : game_(game) {}

Session::~Session() { game_.Leave(this); }

char Session::Upper(char key) { return static_cast<char>(std::toupper(static_cast<unsigned char>(key))); }

std::string Session::Echo(char key) { return std::string(1, Upper(key)) + kEol; }

long long Session::Number(const std::string& text, long long fallback) {
    std::string digits;
    for (char ch : text) {
        if (std::isdigit(static_cast<unsigned char>(ch))) digits += ch;
        else if (ch != ',' && ch != ' ') return fallback;
    }
    if (digits.empty() || digits.size() > 12) return fallback;
    return std::stoll(digits);
}

void Session::Out(const std::string& text) {
    if (output_.empty()) output_.push_back({});
    output_.back().text += text;
}

void Session::Later(int delayMs) { output_.push_back({"", delayMs}); }

std::vector<Session::Chunk> Session::TakeOutput() {
    std::vector<Chunk> out;
    out.swap(output_);
    return out;
}

void Session::Close() {
    closing_ = true;
    inGame_ = false;
    keyHandler_ = nullptr;
    lineHandler_ = nullptr;
    game_.Leave(this);
}

void Session::AskKey(const std::string& prompt, KeyHandler handler) {
    prompt_ = prompt;
    ++promptSerial_;
    Out(prompt);
    Again(std::move(handler));
}

void Session::Again(KeyHandler handler) {
    lineMode_ = false;
    keyHandler_ = std::move(handler);
}

// Line input echoes what is typed, handles backspace and ends with the line end
// the game sends after a typed answer.
void Session::AskLine(const std::string& prompt, LineHandler handler, std::size_t maxLength, bool digitsOnly,
                      const std::string& typed) {
    if (!prompt.empty()) {
        prompt_ = prompt;
        ++promptSerial_;
        Out(prompt);
    }
    Out(typed);
    line_ = typed;
    maxLength_ = maxLength;
    digitsOnly_ = digitsOnly;
    endAbove_ = 0;
    lineMode_ = true;
    lineHandler_ = std::move(handler);
}

// Telnet clients end a line with CR LF or CR NUL; the second byte is dropped.
void Session::OnKeys(const std::string& keys) {
    for (char key : keys) {
        if (closing_) return;
        if (afterCr_ && (key == '\n' || key == '\0')) {
            afterCr_ = false;
            continue;
        }
        afterCr_ = key == '\r';
        OnKey(key == '\n' ? '\r' : key);
    }
}

void Session::OnKey(char key) {
    warnings_ = 0;
    idleBase_ = 0;
    if (lineMode_) {
        if (key == '\r') {
            EndLine();
        } else if (key == '\b' || key == 127) {
            if (!line_.empty()) {
                line_.pop_back();
                Out("\b \b");
            }
        } else if (static_cast<unsigned char>(key) >= 32 && key != 127 && line_.size() < maxLength_ &&
                   (!digitsOnly_ || std::isdigit(static_cast<unsigned char>(key)))) {
            line_ += key;
            Out(masked_ ? std::string("*") : std::string(1, key));
            if (endAbove_ > 0 && std::stoll(line_) >= endAbove_) EndLine();
        }
    } else if (keyHandler_) {
        game_.Tick();
        auto handler = std::move(keyHandler_);
        keyHandler_ = nullptr;
        handler(key);
    }
    // A flow that ended without a new prompt goes back to where the player lives.
    if (!closing_ && !lineMode_ && !keyHandler_) {
        if (inGame_) {
            CommandPrompt();
        } else if (name_.empty()) {
            AskName();
        } else {
            ServerMenu();
        }
    }
}

void Session::EndLine() {
    Out(twgs_ ? kTwgsEol : kEol);
    game_.Tick();
    lineMode_ = false;
    masked_ = false;
    endAbove_ = 0;
    auto handler = std::move(lineHandler_);
    lineHandler_ = nullptr;
    handler(line_);
}

// <prompt> CR ESC[K <message> CR ESC[0m LF CR LF <prompt again> (full.log at byte 32502)
std::string Session::Redrawn(const std::string& message) const {
    return "\r\x1b[K" + message + kCrLf + prompt_ + (lineMode_ ? line_ : "");
}

void Session::Notify(const std::string& text) {
    if (!inGame_ || closing_) return;
    Out("\r\x1b[K" + text + prompt_ + (lineMode_ ? line_ : ""));
}

// Quiet in the game: three warnings, each drawn over the one before, then the
// game sends the trader back to the game server's menu with the line open; the
// same quiet time later the server hangs up ("Make your selecion >>>Timed
// out..." in the captures).
void Session::OnIdle(int idleSeconds) {
    if (closing_) return;
    const GameOptions& options = game_.Options();
    const int idle = idleSeconds - idleBase_;
    if (inGame_) {
        IdleInGame(idle);
    } else if (idle >= options.idleWarningSeconds + options.idleGraceSeconds) {
        Out(std::string("Timed out...") + kTwgsEol);
        Close();
    }
}

// No capture shows these lines; the wording follows the game's three steps
// ("Sixty", "Thirty", "TEN" seconds) and the assistant's "INACTIVITY WARNING:".
void Session::IdleInGame(int idle) {
    const GameOptions& options = game_.Options();
    const int warn = options.idleWarningSeconds, grace = options.idleGraceSeconds;
    if (idle >= warn + grace) {
        Out(std::string("\r\x1b[K") + (warnings_ > 0 ? "\x1b[2A\r\x1b[K" : "") +
            "\x1b[1;31mCRITICAL INACTIVITY:\x1b[0;32m you are being returned to the game server." + kEol + kCrLf);
        LeaveGame();
        idleBase_ += idle;
        warnings_ = 0;
        ServerMenu();
        return;
    }
    static const char* const kLeft[] = {"Sixty", "Thirty", "TEN"};
    const int due[] = {warn, warn + grace / 2, warn + grace * 5 / 6};
    while (warnings_ < 3 && idle >= due[warnings_]) {
        // The first warning takes the prompt's line; the later ones go back up over it.
        Out(std::string("\r\x1b[K") + (warnings_ > 0 ? "\x1b[2A\r\x1b[K" : "") +
            "\x1b[1;31mINACTIVITY WARNING:\x1b[0;32m " + kLeft[warnings_] +
            " seconds left before you are returned to the game server!" + kEol + kCrLf + prompt_ +
            (lineMode_ ? line_ : ""));
        ++warnings_;
    }
}

void Session::Start() {
    Out(std::string("Telnet connection detected.") + kTwgsEol + kTwgsEol);
    AskName();
}

void Session::AskName() {
    twgs_ = true;
    AskLine("Please enter your name (ENTER for none): ", [this](const std::string& typed) {
        std::string name = typed;
        while (!name.empty() && name.back() == ' ') name.pop_back();
        while (!name.empty() && name.front() == ' ') name.erase(0, 1);
        if (name.empty()) {
            Out(std::string("This practice server needs a name to keep your ship by.") + kTwgsEol + kTwgsEol);
            AskName();
            return;
        }
        // One ship, one pilot: a second login under the same name would share the ship.
        for (const Session* other : game_.Online()) {
            if (other->TraderName() == name) {
                Out(name + " is already in the game; please choose another name." + kTwgsEol + kTwgsEol);
                AskName();
                return;
            }
        }
        name_ = name;
        ServerMenu();
    }, 30);
}

// The game server's own lines end LF CR; "Select a game :" sits inside the
// art, which goes on after it and puts the cursor back behind the prompt, so
// the prompt is never the last text received.
void Session::ServerMenu() {
    twgs_ = true;
    const Universe& world = game_.World();
    const std::string art = "\x1b[1;30m\xdc\xdf\xdc\x1b[0;34m\xdb\xdb\xdb\xdb\x1b[1;34m\xdc\xdc\xdc\xdc\x1b[0m";
    std::vector<std::string> lines = {
        "\x1b[2J\x1b[H\x1b[0mTradeWars Game Server                                     practice server" +
            std::string(kTwgsEol),
        "TWGS v2.20b                                               for morva" + std::string(kTwgsEol),
        kTwgsEol,
        " " + art + "\x1b[37m                                                    " + art + "\r\n",
        "  \x1b[35m<\x1b[32mA\x1b[35m> \x1b[36mPractice Universe  \x1b[1m[\x1b[33m" + std::to_string(world.Size()) +
            "\x1b[0;36m sectors\x1b[32m, \x1b[36mseed " + std::to_string(game_.Options().seed) + "\x1b[1;36m]\x1b[0m\r\n",
        "  \x1b[35m<\x1b[1;32mQ\x1b[0;35m> \x1b[1;36mQuit (\x1b[0;36mDisconnect\x1b[1m)\x1b[0m\r\n",
        "\r\n"};
    std::string screen;
    for (const auto& line : lines) screen += line;
    const int promptRow = static_cast<int>(lines.size());  // lines above the prompt's
    Out(screen);
    AskKey(" \x1b[35mSelect a game :\x1b[37m                                " + art + "\x1b[40m\x1b[H\x1b[" +
               std::to_string(promptRow) + "B\x1b[17C",
           [this](char key) {
               const char choice = Upper(key);
               if (choice == 'A') {
                   twgs_ = false;
                   Out(std::string("A\x1b[2J\x1b[H\x1b[0m\x1b[2J\x1b[H\x1b[1;36mTrade Wars \x1b[33m2002 \x1b[30mpractice module "
                                   "now loading.") +
                       kEol + kCrLf + screens::Splash());
                   Pause([this] { ModuleMenu(); });
               } else if (choice == 'Q') {
                   Out(std::string(1, choice) + kTwgsEol);
                   Close();
               } else {
                   Out(kTwgsEol);
                   ServerMenu();
               }
           });
}

void Session::ModuleMenu() {
    twgs_ = false;
    Out(std::string("   \x1b[36m==\x1b[1m-\x1b[0m- \x1b[1mTrade Wars 2002 \x1b[0m-\x1b[1;36m-\x1b[0;36m==") + kEol + kCrLf +
        "   \x1b[1mT \x1b[36m- Play Trade Wars 2002" + kEol + "   \x1b[1mS \x1b[36m- View Game Settings" + kEol +
        "   \x1b[1mX \x1b[36m- Exit" + kEol + kCrLf);
    AskKey("\x1b[1;36mEnter your choice: ", [this](char key) {
        switch (Upper(key)) {
            case 'T':
                Out(Echo(key));
                ShowLog();
                break;
            case 'S':
                Out(Echo(key) + screens::GameSettings(game_));
                Pause([this] { ModuleMenu(); });
                break;
            case 'X':
                Out(Echo(key) + kCrLf + "\x1b[35m...Now leaving \x1b[1;34mTrade Wars 2002 \x1b[0;35mand returning to system." +
                    kEol + kCrLf);
                ServerMenu();
                break;
            default:
                Out(kCrLf);
                ModuleMenu();
        }
    });
}

void Session::ShowLog() {
    AskKey("\x1b[2J\x1b[H\x1b[32mShow today's log? (\x1b[1;33mY/N\x1b[0;32m) [\x1b[1;36mN\x1b[0;32m] ", [this](char key) {
        if (Upper(key) == 'Y') {
            Out(std::string("\x1b[1;36mYes") + kEol + kCrLf + "\x1b[32mNothing has happened in the practice universe today." +
                kEol);
        } else {
            Out(std::string("\x1b[1;36mNo") + kEol);
        }
        Out(std::string("\x1b[2J\x1b[H\r\n\x1b[32mInitializing...") + kEol + kCrLf + "\x1b[32m       Hello \x1b[1;36m" +
            name_ + "\x1b[0;32m, welcome to:" + kEol + kCrLf +
            "           \x1b[1;33mTrade Wars 2002\x1b[36m \x1b[31mver \x1b[36m3.34b Practice" + kEol + kCrLf +
            "\x1b[32mCreated by: \x1b[1;36mthe practice server\x1b[0;32m, from seed \x1b[1;36m" +
            std::to_string(game_.Options().seed) + kEol +
            "\x1b[32mA universe for trying things out; nothing in it is kept when the server stops." + kEol + kCrLf);
        Pause([this] { AskPassword(); });
    });
}

void Session::Pause(std::function<void()> then) {
    AskKey("\x1b[35m[Pause]", [this, then](char) {
        Out(std::string(kEol) + kCrLf);
        then();
    });
}

// The game's own password, asked of every trader; what a wrong one prints no
// capture shows.
void Session::AskPassword() {
    const std::string& password = game_.Options().gamePassword;
    if (password.empty()) {
        WhoIsPlaying();
        return;
    }
    Out(std::string("\x1b[1;33mA password is required to enter this game.") + kEol + kCrLf);
    masked_ = true;
    AskLine("\x1b[35mPassword? ", [this, password](const std::string& typed) {
        if (typed == password) {
            WhoIsPlaying();
            return;
        }
        Out(std::string(kCrLf) + "\x1b[1;31mInvalid password." + kEol + kCrLf);
        AskPassword();
    }, 30);
}

void Session::WhoIsPlaying() {
    Out(kCrLf + screens::WhosPlaying(game_));
    Pause([this] {
        if (game_.Known(name_)) {
            Welcome();
        } else {
            NewCharacter();
        }
    });
}

// The new-character dialog; what "N" to its first question does no capture shows.
void Session::NewCharacter() {
    Out(std::string("\x1b[32mYou were not found in the player database.") + kEol);
    AskKey("\x1b[1;44mWould you like to start a new character in this game?  (Type \x1b[0m\x1b[1;33mY\x1b[37;44m or "
           "\x1b[0m\x1b[1;33mN\x1b[37;44m) \x1b[0m",
           [this](char key) {
               if (Upper(key) != 'Y') {
                   Out(std::string("\x1b[1;36mNo") + kEol + kCrLf);
                   ModuleMenu();
                   return;
               }
               Out(std::string("\x1b[1;36mYes") + kEol + kCrLf +
                   "\x1b[1;33mGreat!\x1b[0;32m You're on your way to becoming a Galactic Power!" + kEol + kCrLf +
                   "\x1b[32mNotice: If you don't play for \x1b[1;33m30\x1b[0;32m days, your ship" + kEol +
                   "\x1b[32mand your assets will be removed to make room for someone else." + kEol + kCrLf +
                   "\x1b[1;36mDo you wish to make up a new Alias for your Trader Name," + kEol +
                   "\x1b[1;36mor would you rather use your BBS name of \x1b[33m" + name_ + "?" + kEol);
               AskKey("\x1b[1;33mUse \x1b[0;35m(\x1b[32mN\x1b[35m)\x1b[1;33mew Name or \x1b[0;35m(\x1b[32mB\x1b[35m)\x1b[1;33mBS "
                      "Name \x1b[36m[B] \x1b[33m? ",
                      [this](char k) { Alias(k); });
           });
}

// Only the BBS name is offered: a new alias is not in the captures.
void Session::Alias(char key) {
    if (Upper(key) != 'B' && key != '\r') {
        Again([this](char k) { Alias(k); });
        return;
    }
    Out(std::string("B") + kEol + kCrLf + kCrLf + "\x1b[1;5;31mYour ship is being initialized." + kEol + kCrLf +
        "\x1b[1;36mYou must now christen your new Practice Yards \x1b[0m\x1b[32mMerchant Cruiser" + kEol +
        "\x1b[1;36mChoose a name carefully as you will have it for a while!" + kEol + kCrLf);
    ChristenShip();
}

void Session::ChristenShip() {
    Out(std::string("\x1b[1;36mWhat do you want to name your ship? (30 letters)") + kEol);
    AskLine("\x1b[33m", [this](const std::string& typed) {
        if (typed.empty()) {
            Out(kCrLf);
            ChristenShip();
            return;
        }
        AskKey(kCrLf + std::string("\x1b[32m") + typed + "\x1b[1;36m is what you want? ", [this, typed](char key) {
            if (Upper(key) != 'Y') {
                Out(std::string("No") + kEol + kCrLf);
                ChristenShip();
                return;
            }
            Out(std::string("Yes") + kEol + kCrLf);
            player_ = &game_.Enter(name_);
            player_->shipName = typed;
            EnterGame();
        });
    }, 30);
}

void Session::Welcome() {
    player_ = &game_.Enter(name_);
    Out(std::string("\x1b[1;33mYou have been on today.") + kEol +
        "\x1b[32mSearching for messages received since your last time on\x1b[1;33m:" + kEol +
        "\x1b[32mNo messages received." + kEol);
    Pause([this] {
        Out(std::string("\x1b[1;44m<Scanning for Hazardous Sectors you have marked to Avoid>") + kEol + kCrLf +
            "\x1b[1;31mNo Sectors are currently being avoided." + kEol + kCrLf + kCrLf + "\x1b[33mYou have \x1b[1m" +
            std::to_string(player_->turns) + " \x1b[0;33mturns this Stardate." + kEol + kCrLf);
        EnterGame();
        // Turns spent on an earlier visit partly come back, told over the first prompt.
        const int recovered = std::min(Player{}.turns - player_->turns, 125);
        if (recovered > 0) {
            player_->turns += recovered;
            Notify("You recover \x1b[1;36m" + std::to_string(recovered) + "\x1b[0;35m of your turns." + kEol + kCrLf);
        }
    });
}

void Session::EnterGame() {
    Out(Display(player_->sector) + kCrLf);
    player_->explored[player_->sector] = true;
    inGame_ = true;
    game_.Join(this);
    CommandPrompt();
}

// Quitting the game, or being sent back for inactivity, ends at the game's menu
// with the line still open.
void Session::LeaveGame() {
    inGame_ = false;
    game_.Leave(this);
    player_ = nullptr;
}

}  // namespace practice
