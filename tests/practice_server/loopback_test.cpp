// The whole server over real sockets on 127.0.0.1: telnet negotiation, login,
// a move, a sector display, a port report and FedComm between two clients.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "background_server.h"
#include "session_driver.h"
#include "telnet.h"

namespace practice {
namespace {

using testing::Plain;
using namespace telnet;

// A small blocking telnet client that answers the server like a terminal would.
class Client {
public:
    explicit Client(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { close(fd_); }

    bool Connected() const { return connected_; }
    void Send(const std::string& bytes) { ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size())); }

    // Reads until the plain text since the last call holds `text`; returns that plain text.
    std::string Until(const std::string& text, int timeoutMs = 5000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const std::string plain = Plain(raw_.substr(mark_));
            const auto at = plain.find(text);
            if (at != std::string::npos) {
                mark_ = raw_.size();
                return plain;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return "<timeout waiting for '" + text + "'> " + plain;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return "<closed> " + plain;
            ++reads;
            if (buffer[n - 1] != '\n') ++readsCutInside;
            Take(std::string(buffer, static_cast<std::size_t>(n)));
        }
    }

    const std::string& Raw() const { return raw_; }
    bool Open() {
        pollfd p{fd_, POLLIN, 0};
        char byte;
        return poll(&p, 1, 0) == 0 || recv(fd_, &byte, 1, MSG_PEEK) > 0;
    }
    int reads = 0, readsCutInside = 0;

private:
    // Strips telnet commands, answering DO TTYPE and the terminal-type request.
    void Take(const std::string& bytes) {
        pending_ += bytes;
        std::size_t i = 0;
        while (i < pending_.size()) {
            const auto b = static_cast<unsigned char>(pending_[i]);
            if (b != kIac) {
                raw_ += pending_[i++];
                continue;
            }
            if (i + 1 >= pending_.size()) break;
            const auto command = static_cast<unsigned char>(pending_[i + 1]);
            if (command == kSb) {
                const auto end = pending_.find(std::string{static_cast<char>(kIac), static_cast<char>(kSe)}, i);
                if (end == std::string::npos) break;
                if (pending_.compare(i, 4, std::string{static_cast<char>(kIac), static_cast<char>(kSb),
                                                       static_cast<char>(kTtype), static_cast<char>(kTtypeSend)}) == 0) {
                    ttypeSent_ = true;
                    Send(std::string{static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(kTtype), 0} + "ANSI" +
                         std::string{static_cast<char>(kIac), static_cast<char>(kSe)});
                }
                i = end + 2;
                continue;
            }
            if (i + 2 >= pending_.size()) break;
            if (command == kDo && static_cast<unsigned char>(pending_[i + 2]) == kTtype) {
                Send(std::string{static_cast<char>(kIac), static_cast<char>(kWill), static_cast<char>(kTtype)});
            }
            i += 3;
        }
        pending_.erase(0, i);
    }

    int fd_ = -1;
    bool connected_ = false;
    bool ttypeSent_ = false;
    std::string pending_, raw_;
    std::size_t mark_ = 0;
};

GameOptions Options() {
    GameOptions options;
    options.sectors = 500;
    options.seed = 3;
    options.traders = {"mover", "alice", "bob"};
    return options;
}

// A trader the game knows: the title's [Pause], then the ones after the welcome, Who's Playing
// and "You have been on today.".
void Login(Client& client, const std::string& name) {
    ASSERT_TRUE(client.Connected());
    ASSERT_NE(client.Until("Please enter your name (ENTER for none): ").find("Telnet connection detected.\n\r\n\r"),
              std::string::npos);
    client.Send(name + "\r\n");
    client.Until("Select a game :");
    client.Send("a");
    client.Until("[Pause]");
    client.Send(" ");
    client.Until("Enter your choice:");
    client.Send("t");
    client.Until("Show today's log?");
    client.Send("n");
    for (const char* next : {"[Pause]", "Who's Playing", "You have been on today."}) {
        ASSERT_NE(client.Until("[Pause]").find(next), std::string::npos) << next;
        client.Send(" ");
    }
    ASSERT_NE(client.Until("Command [TL=00:00:00]:[1] (?=Help)? : ").find("Sector  : 1 in The Federation"),
              std::string::npos);
}

class Loopback : public ::testing::Test {
protected:
    BackgroundServer server_{Options()};
    const int neighbour_ = server_.World().At(1).warps.front();
};

TEST_F(Loopback, NegotiatesTelnetLikeAGameServer) {
    Client client(server_.Port());
    const std::string menu = client.Until("Please enter your name");
    // A NUL, then the greeting, taken out of the text; the name prompt follows directly, LF CR
    // ended as the game server's lines are: "Telnet connection detected.\n\r\n\rPlease enter...".
    EXPECT_EQ(client.Raw().rfind(std::string("\0Telnet connection detected.\n\r\n\r", 32), 0), 0u);
    client.Send("amy\r\n");
    // "Select a game :" sits inside art that goes on after it and puts the cursor back.
    const std::string select = client.Until("Select a game :");
    EXPECT_NE(select.find("\n\rTWGS v2.20b"), std::string::npos);
    client.Until("\x1b[17C", 2000);
    EXPECT_NE(client.Raw().find("Select a game :"), std::string::npos);
    EXPECT_GT(client.Raw().size() - client.Raw().rfind("Select a game :"), 40u);
}

// Split reads carry the very same bytes, in many more reads, most of them cut inside a line or
// an escape sequence.
TEST(LoopbackSplit, SplitReadsCarryTheSameBytesInManyPieces) {
    auto play = [](bool split, int& reads, int& cut) {
        GameOptions options = Options();
        options.split = split;
        options.splitSeed = 42;
        BackgroundServer server(options);
        Client client(server.Port());
        Login(client, "mover");
        reads = client.reads;
        cut = client.readsCutInside;
        const std::string plain = Plain(client.Raw());
        const std::string prompt = "Command [TL=00:00:00]:[1] (?=Help)? : ";
        return plain.substr(0, plain.find(prompt) + prompt.size());
    };
    int wholeReads = 0, wholeCut = 0, splitReads = 0, splitCut = 0;
    const std::string whole = play(false, wholeReads, wholeCut);
    const std::string split = play(true, splitReads, splitCut);
    EXPECT_EQ(split, whole);
    EXPECT_GT(splitReads, 2 * wholeReads);
    EXPECT_GT(splitCut * 10, splitReads * 7) << splitCut << " of " << splitReads;
}

// Quiet in the game: three warnings, then the trader is back at the game server's menu and the
// line is still open; choosing the game again goes on.
TEST(LoopbackIdle, InactivityEndsAtTheServerMenuWithTheLineOpen) {
    GameOptions options = Options();
    options.idleWarningSeconds = 1;
    options.idleGraceSeconds = 3;
    BackgroundServer server(options);
    Client client(server.Port());
    Login(client, "bob");
    for (const char* step : {"INACTIVITY WARNING: Sixty", "INACTIVITY WARNING: Thirty", "INACTIVITY WARNING: TEN"}) {
        const std::string text = client.Until(step, 4000);
        ASSERT_EQ(text.find("<timeout"), std::string::npos) << text;
    }
    const std::string back = client.Until("Select a game :", 4000);
    ASSERT_NE(back.rfind("<", 0), 0u) << back;  // no "<timeout" or "<closed>" in front
    EXPECT_NE(back.find("CRITICAL INACTIVITY:"), std::string::npos) << back;
    EXPECT_TRUE(client.Open());
    client.Send("a");
    EXPECT_NE(client.Until("[Pause]", 2000).rfind("<", 0), 0u);
}

// Quitting the game ends at the game's menu, "X" at the game server's; the line stays open.
TEST_F(Loopback, QuittingEndsAtTheMenusWithTheLineOpen) {
    Client client(server_.Port());
    Login(client, "bob");
    client.Send("q");
    client.Until("Confirmed? (Y/N)?");
    client.Send("y");
    EXPECT_NE(client.Until("Enter your choice: ").rfind("<", 0), 0u);
    client.Send("x");
    EXPECT_NE(client.Until("Select a game :").find("...Now leaving Trade Wars 2002 and returning to system."),
              std::string::npos);
    EXPECT_TRUE(client.Open());
    client.Send("q");
    EXPECT_EQ(client.Until("never shown", 2000).rfind("<closed>", 0), 0u);
}

TEST_F(Loopback, LogsInMovesAndReadsASectorAndAPortReport) {
    Client client(server_.Port());
    Login(client, "mover");
    // Sol's class 0 port has the special report; any warp out of Sol is a move.
    client.Send("p");
    client.Send("t");
    const std::string shop = client.Until("Which item do you wish to buy?");
    EXPECT_NE(shop.find("Commerce report for: "), std::string::npos) << shop;
    client.Send("q");
    client.Until("Command [TL=");
    client.Send(std::to_string(neighbour_) + "\r");
    const std::string moved = client.Until("Command [TL=00:00:00]:[" + std::to_string(neighbour_) + "] (?=Help)? : ");
    EXPECT_NE(moved.find("<Move>\r\nWarping to Sector " + std::to_string(neighbour_)), std::string::npos) << moved;
    EXPECT_NE(moved.find("Sector  : " + std::to_string(neighbour_) + " in "), std::string::npos) << moved;
    EXPECT_NE(moved.find("Warps to Sector(s) :"), std::string::npos) << moved;
    client.Send("i");
    EXPECT_NE(client.Until("Credits        : ").find("Current Sector : " + std::to_string(neighbour_)), std::string::npos);
}

// A message arriving while the game waits at a prompt takes the prompt's line, and the prompt is
// drawn again after it, in the bytes full.log shows at byte 32502:
//   <prompt> CR ESC[K <message> CR ESC[0m LF CR LF <prompt again>
TEST(LoopbackRedraw, AMessageAtAPromptDrawsThePromptAgain) {
    GameOptions options = Options();
    options.redraw = true;
    options.redrawSeed = 7;
    BackgroundServer server(options);
    Client client(server.Port());
    Login(client, "mover");
    const std::string prompt = "\x1b[35mCommand [\x1b[1;33mTL";
    std::size_t redraws = 0;
    for (int i = 0; i < 40 && redraws < 3; ++i) {
        client.Send("d");
        client.Until("Warps to Sector(s) :");
        client.Until("never shown", 80);  // the message comes a moment after the prompt, or not at all
        const std::string& raw = client.Raw();
        for (std::size_t at = raw.find("? : \r\x1b[K"); at != std::string::npos; at = raw.find("? : \r\x1b[K", at + 1)) {
            const std::size_t promptStart = raw.rfind(prompt, at);
            const std::string drawn = raw.substr(promptStart, at + 4 - promptStart);
            const std::size_t end = raw.find("\r\x1b[0m\n\r\n", at);
            ASSERT_NE(end, std::string::npos);
            EXPECT_EQ(raw.substr(end + 8, drawn.size()), drawn) << "the prompt is drawn again whole";
            EXPECT_EQ(raw.substr(at + 4 + 4, end - at - 8).find("\r\n\r\n"), std::string::npos)
                << "one blank line before the prompt";
            ++redraws;
        }
        if (redraws >= 3) break;
        redraws = 0;
    }
    EXPECT_GE(redraws, 3u) << "about half the prompts get a message";
}

TEST_F(Loopback, FedCommTravelsBetweenTwoClients) {
    Client alice(server_.Port()), bob(server_.Port());
    Login(alice, "alice");
    Login(bob, "bob");
    alice.Send("`");
    alice.Until("Federation comm-link:");
    alice.Send("anyone out there?\r\n");
    alice.Until("Message sent on Federation comm-link.");
    const std::string heard = bob.Until("anyone out there?\r\n\r\nCommand [TL=");
    EXPECT_NE(heard.find("Incoming transmission from alice on Federation comm-link:\r\nanyone out there?\r\n"),
              std::string::npos)
        << heard;
}

}  // namespace
}  // namespace practice
