// Input machinery and the way into the game: name, server menu, game menu,
// today's log, the welcome screens and the first sector display.
#include "session.h"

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
        Out(prompt);
    }
    Out(typed);
    line_ = typed;
    maxLength_ = maxLength;
    digitsOnly_ = digitsOnly;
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
    warned_ = false;
    if (lineMode_) {
        if (key == '\r') {
            Out(kEol);
            game_.Tick();
            lineMode_ = false;
            auto handler = std::move(lineHandler_);
            lineHandler_ = nullptr;
            handler(line_);
        } else if (key == '\b' || key == 127) {
            if (!line_.empty()) {
                line_.pop_back();
                Out("\b \b");
            }
        } else if (static_cast<unsigned char>(key) >= 32 && key != 127 && line_.size() < maxLength_ &&
                   (!digitsOnly_ || std::isdigit(static_cast<unsigned char>(key)))) {
            line_ += key;
            Out(std::string(1, key));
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
        } else {
            AskName();
        }
    }
}

void Session::Notify(const std::string& text) {
    if (!inGame_ || closing_) return;
    Out("\r\x1b[K" + text + prompt_ + (lineMode_ ? line_ : ""));
}

void Session::OnIdle(int idleSeconds) {
    const GameOptions& options = game_.Options();
    if (closing_) return;
    if (idleSeconds >= options.idleWarningSeconds + options.idleGraceSeconds) {
        Out(std::string(kCrLf) + "\x1b[1;31mYou have been disconnected for inactivity." + kEol);
        Close();
    } else if (!warned_ && idleSeconds >= options.idleWarningSeconds && inGame_) {
        warned_ = true;
        Notify("\x1b[1;31mINACTIVITY WARNING:\x1b[0;32m you will be disconnected in \x1b[1;33m" +
               std::to_string(options.idleGraceSeconds) + "\x1b[0;32m seconds unless you press a key." + kEol + kCrLf);
    }
}

void Session::Start() {
    Out("Telnet connection detected.\r\n\r\n");
    AskName();
}

void Session::AskName() {
    AskLine("Please enter your name (ENTER for none): ", [this](const std::string& typed) {
        std::string name = typed;
        while (!name.empty() && name.back() == ' ') name.pop_back();
        while (!name.empty() && name.front() == ' ') name.erase(0, 1);
        if (name.empty()) {
            Out("This practice server needs a name to keep your ship by.\r\n\r\n");
            AskName();
            return;
        }
        // One ship, one pilot: a second login under the same name would share the ship.
        for (const Session* other : game_.Online()) {
            if (other->TraderName() == name) {
                Out(name + " is already in the game; please choose another name.\r\n\r\n");
                AskName();
                return;
            }
        }
        name_ = name;
        ServerMenu();
    }, 30);
}

void Session::ServerMenu() {
    const Universe& world = game_.World();
    Out(std::string("\x1b[2J\x1b[0mTradeWars Game Server                                     practice server\r\n") +
        "TWGS v2.20b                                               for morva\r\n\r\n" +
        "\x1b[1;36m  <A> \x1b[0;32mPractice Universe  [" + std::to_string(world.Size()) + " sectors, seed " +
        std::to_string(game_.Options().seed) + "]\r\n\x1b[1;36m  <Q> \x1b[0;32mQuit (Disconnect)\r\n\r\n");
    AskKey("\x1b[1;33m Select a game : \x1b[0m", [this](char key) {
        const char choice = Upper(key);
        if (choice == 'A') {
            Out(std::string("A\x1b[2J\x1b[1;36mTrade Wars \x1b[33m2002 \x1b[30mpractice module now loading.") + kEol +
                kCrLf);
            ModuleMenu();
        } else if (choice == 'Q') {
            Out(Echo(key));
            Close();
        } else {
            Out(kCrLf);
            ServerMenu();
        }
    });
}

void Session::ModuleMenu() {
    Out(std::string(kCrLf) + "   \x1b[36m==\x1b[1m-\x1b[0m- \x1b[1mTrade Wars 2002 \x1b[0m-\x1b[1;36m-\x1b[0;36m==" + kEol +
        kCrLf + "   \x1b[1mT \x1b[36m- Play Trade Wars 2002" + kEol + "   \x1b[1mS \x1b[36m- View Game Settings" + kEol +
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
                Out(Echo(key));
                Close();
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
        Pause([this] { Welcome(); });
    });
}

void Session::Pause(std::function<void()> then) {
    AskKey("\x1b[35m[Pause]", [this, then](char) {
        Out(std::string(kEol) + kCrLf);
        then();
    });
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
        Out(Display(player_->sector) + kCrLf);
        player_->explored[player_->sector] = true;
        inGame_ = true;
        game_.Join(this);
        CommandPrompt();
    });
}

}  // namespace practice
