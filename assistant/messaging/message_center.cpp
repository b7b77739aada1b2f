/*
 * Picks radio messages out of the game's received text, posts them and other lines to the Message
 * Center view, and prepares and sends the messages of the two send windows. Capture adds each
 * chunk to scan_ until FindHeader sees a header at a line start, then gathers text into
 * messageText until TryComplete finds three line ends; Process then splits the header into kind,
 * sender, channel and body and hands the line to addText. addText deciphers a line carrying
 * secureMarker with the game key and rebuilds it. Ok enciphers a send window's text and marks it
 * pending, and PendingSend writes it to the socket on the next pipeline pass.
 */
#include "messaging/message_center.h"

#include "messaging/fendra_loader.h"
#include "messaging/message_codec.h"
#include "pipeline_hooks.h"
#include "radio_mask.h"
#include "text_util.h"

namespace morva {
namespace {

using text::IFind;
using text::npos;

// The two header phrases that can open a radio message.
constexpr std::string_view kIncoming = RadioMask::kIncoming;
constexpr std::string_view kContinuing = RadioMask::kContinuing;

// One colour prefix per display category, indexed by the category number; index 0 is empty.
constexpr const char* kColour[] = {"", "\x1b[33m", "\x1b[1;33m", "\x1b[1;32m", "\x1b[1;31m", "\x1b[1;34m"};

std::string Slice(std::string_view s, std::size_t begin, std::size_t end) {
    return std::string(text::Between(s, begin, end));
}

// A header counts only where the game prints it: at the start of a line (spaces or a bell may
// come first).
bool AtLineStart(std::string_view s, std::size_t pos) {
    while (pos > 0 && (s[pos - 1] == ' ' || s[pos - 1] == '\a')) --pos;
    // A header at index 0 has no line end before it and does not count; this is why scan_ starts
    // with "\n" and keeps a tail between chunks.
    return pos > 0 && (s[pos - 1] == '\r' || s[pos - 1] == '\n');
}

// For each phrase, only its first match at a line start counts, and the smaller of the two
// positions wins. For example, kIncoming at 40 and kContinuing at 10 give 10.
std::size_t FindHeader(std::string_view s) {
    std::size_t best = npos;
    for (std::string_view phrase : {kIncoming, kContinuing}) {
        for (std::size_t p = IFind(s, phrase); p != npos; p = IFind(s, phrase, p + 1)) {
            if (AtLineStart(s, p)) {
                best = std::min(best, p);
                break;
            }
        }
    }
    return best;
}

// A deciphered text is shown in a terminal: no control sequences from another player's copy.
std::string Printable(std::string plain) {
    // Bytes below 32 and byte 127 become spaces, which covers escape, CR, LF and the bell; bytes
    // of 128 and above are kept.
    for (char& c : plain) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) c = ' ';
    }
    return plain;
}

}  // namespace

Messaging::Messaging(ProgramState& state, std::shared_ptr<FendraLibrary> library)
    : state_(state), library_(std::move(library)) {}

Messaging::~Messaging() = default;

// Both hooks capture this, so the Messaging object must outlive the pipeline's use of them.
void Messaging::Attach(PipelineHooks& hooks, std::function<void(const std::string&)> send) {
    send_ = std::move(send);
    hooks.messageSend = [this] { PendingSend(); };
    // The current plain chunk is read from the program state when the hook runs, not when it is
    // attached.
    hooks.messageCapture = [this] { Capture(state_.plainChunk); };
}

clsTwofish& Messaging::Cipher(int owner) {
    // Owner 0 is the Message Center, 1 FedComm and 2 the secure channel. An object is made even
    // when no library was loaded; it is then unavailable and gives empty results.
    auto& cipher = ciphers_[owner];
    if (!cipher) cipher = std::make_unique<clsTwofish>(library_);
    return *cipher;
}

// This tests only that the library loaded, not that any object could be created from it.
bool Messaging::CanEncipher() const { return library_ != nullptr; }

// ---- capture ----

void Messaging::Capture(std::string_view plainChunk) {
    (messageCapture ? messageText : scan_).append(plainChunk);
    // The loop takes every message in a chunk in turn: after a message completes, scan_ holds the
    // rest of the text and is searched again.
    for (;;) {
        if (!messageCapture) {
            const std::size_t s = FindHeader(scan_);
            if (s == npos) {
                // Keep enough for a header cut at the chunk's end, and the character before it.
                const std::size_t keep = kContinuing.size();
                // Only the last kContinuing.size() characters survive when no header is found.
                if (scan_.size() > keep) scan_.erase(0, scan_.size() - keep);
                return;
            }
            // Text before the header is dropped; the message starts at the header itself.
            messageCapture = true;
            messageText = scan_.substr(s);
            scan_.clear();
        }
        if (!TryComplete()) {
            // Once given up, the tail is kept in scan_, so a header that began near the end can
            // still be found in the next chunk.
            if (messageText.size() > kMaxMessage) {
                messageCapture = false;
                scan_ = messageText.substr(messageText.size() - kContinuing.size());
                messageText.clear();
            }
            return;
        }
    }
}

// Returns false until three '\n' have arrived; each later search starts two characters past the
// previous line end.
bool Messaging::TryComplete() {
    // Header line, body line, and the line end after them.
    const std::size_t l1 = messageText.find('\n');
    if (l1 == npos) return false;
    const std::size_t l2 = messageText.find('\n', l1 + 2);
    if (l2 == npos) return false;
    const std::size_t l3 = messageText.find('\n', l2 + 2);
    if (l3 == npos) return false;
    scan_ = messageText.substr(l2);  // starts with a line end: the next header may follow
    messageText.resize(l2);          // the body keeps its CR
    messageCapture = false;
    // Process reads the trimmed messageText, so the trimming and the flag reset must come first.
    Process();
    return true;
}

void Messaging::Process() {
    const std::string& m = messageText;
    const std::size_t firstLf = m.find('\n');
    // Every kind is told by the header line the game prints, not by words in the body: a hail
    // whose body reads like a fighter report must not pass for one.
    const std::string_view header = std::string_view(m).substr(0, firstLf);
    // Later tests override earlier ones, so a channel header wins over a continuation header,
    // which wins over FedComm, which wins over computers and then fighters. Anything else stays 6,
    // a hail.
    int kind = 6;
    const std::size_t fighters = IFind(header, "Deployed Fighters:");
    const std::size_t computers = IFind(header, "Shipboard Computers:");
    if (fighters != npos) kind = 3;
    if (computers != npos) kind = 4;
    const std::size_t f = IFind(header, "on Federation comm-link");
    if (f != npos) kind = 1;
    if (IFind(header, kContinuing) != npos) kind = 5;
    const std::size_t c = IFind(header, " on channel ");
    std::size_t colon = npos;
    if (c != npos) {
        kind = 2;
        colon = m.find(':', c);
        // 12 is the length of " on channel ". The channel name runs up to the colon and is empty
        // when there is none; for other kinds messageChannel keeps its earlier value.
        messageChannel = Slice(m, c + 12, colon == npos ? c + 12 : colon);
    }
    messageKind = kind;

    // Without a matching case the start is the end of the text, which gives an empty body.
    std::size_t bodyStart = m.size();
    const std::size_t lineEnd = firstLf == npos ? m.size() : firstLf;
    switch (kind) {
    case 1:
        messageSender = text::TrimCopy(Slice(m, 26, f));
        bodyStart = f + 26;
        break;
    case 2:
        messageSender = text::TrimCopy(Slice(m, 26, c));
        // The body begins three characters after the colon, or is empty when there is no colon.
        bodyStart = colon == npos ? m.size() : colon + 3;
        break;
    case 3:
        messageSender = "Deployed Fighters";
        // "Deployed Fighters:" has 18 characters, so 19 skips it and one more character.
        bodyStart = fighters + 19;
        break;
    case 4:
        messageSender = "Shipboard Computer";
        // "Shipboard Computers:" has 20 characters, so 22 skips it and two more characters.
        bodyStart = computers + 22;
        break;
    case 5:
        // The sender stops two characters before the header's line end; a line end before index 2
        // makes the slice end at 0 instead of wrapping around.
        messageSender = text::TrimCopy(Slice(m, 28, lineEnd >= 2 ? lineEnd - 2 : 0));
        bodyStart = lineEnd + 1;
        break;
    default:
        messageSender = text::TrimCopy(Slice(m, 27, lineEnd >= 2 ? lineEnd - 2 : 0));
        bodyStart = lineEnd + 1;
        break;
    }
    std::string body = bodyStart < m.size() ? m.substr(bodyStart) : std::string();
    std::size_t lead = 0;
    while (lead < body.size() && (body[lead] == '\r' || body[lead] == '\n')) ++lead;
    messageBody = body.substr(lead);

    const std::string& b = messageBody;
    // Kind 5 has no case of its own and is posted as a hail. Kinds 1, 2, 5 and 6 go to category 2,
    // fighters to 3 and computers to 4.
    switch (kind) {
    case 1: addText("FedComm [" + messageSender + "] " + b + "\r\n", 2); break;
    case 2: addText("Channel [" + messageChannel + "] [" + messageSender + "] " + b + "\r\n", 2); break;
    case 3: addText(b + "\r\n", 3); break;
    case 4: addText("Shipboard Computer: " + b + "\r\n", 4); break;
    default: addText("Hailing [" + messageSender + "] " + b + "\r\n", 2); break;
    }
}

// ---- addText ----

void Messaging::addText(const std::string& posted, int category) {
    // With no view set, or the view hidden, the line is dropped whole; nothing is deciphered
    // either.
    if (!view_ || !view_->Visible()) return;
    std::string t = DecodeLineEnds(posted);

    const std::size_t m = IFind(t, secureMarker);
    std::size_t e = t.find("\r\n");
    if (e == npos) e = t.find('\n');
    if (m != npos && e != npos) {
        // The payload starts one character past the marker and ends at the first line end, with
        // trailing CRs and spaces trimmed off.
        const std::size_t start = m + secureMarker.size() + 1;
        std::size_t end = e;
        while (end > start && (t[end - 1] == '\r' || t[end - 1] == ' ')) --end;
        if (end > start) {
            // Lines containing "Channel [" are deciphered with the private key, all others with
            // the FedComm key, using the Message Center's own cipher object.
            const std::string& key = IFind(t, "Channel [") != npos ? state_.game.privateKey
                                                                   : state_.game.fedCommKey;
            const auto plain = DecipherPayload(Cipher(0), key, std::string_view(t).substr(start, end - start));
            // If deciphering fails, the line is shown as it was posted, still enciphered.
            if (plain) {
                const std::string shown = Printable(*plain);
                // The line is rebuilt from the last processed message: kind 1 as Fedcomm, every
                // other kind in the channel form.
                t = messageKind == 1
                        ? "Fedcomm [" + text::TrimCopy(messageSender) + "] " + shown + "\r\n"
                        : "Channel [" + text::TrimCopy(messageChannel) + "] [" +
                              text::TrimCopy(messageSender) + "] " + shown + "\r\n";
            }
        }
    }

    if (category == 3) {
        // "Report Sector 1234: ..." names the sector the fighters saw.
        const std::size_t colon = t.find(':');
        // For "Report Sector 1234: ..." the text from offset 13 up to the colon is " 1234", which
        // trims to "1234" and gives sector 1234.
        if (colon != npos && colon > 13) {
            const std::string digits = text::TrimCopy(Slice(t, 13, colon));
            long sector = 0;
            for (char d : digits) {
                // Any non-digit, or a value already past 100000, rejects the sector; checking
                // before each multiplication keeps the number from growing further.
                if (d < '0' || d > '9' || sector > 100000) {
                    sector = -1;
                    break;
                }
                sector = sector * 10 + (d - '0');
            }
            // Only a sector from 1 to the universe size is passed on to "Move To...".
            if (!digits.empty() && sector >= 1 && sector <= state_.game.universeSize)
                view_->SetMoveTo(static_cast<int>(sector));
        }
    }
    const char* colour = category >= 1 && category <= 5 ? kColour[category] : "";
    // The display line gets the category's colour before it and a reset after it; categories
    // outside 1..5 get no colour.
    view_->Write(category, t, colour + t + "\x1b[0m");
}

// ---- sending ----

void Messaging::Load(Radio radio) {
    // Loading clears the box, the pending flag and encryption. The secure window also turns the
    // command prompt off and starts with the private key; FedComm starts with the FedComm key.
    SendWindowState& w = Window(radio);
    w.pending = false;
    w.messageBox.clear();
    w.encrypt = false;
    if (radio == Radio::Secure) {
        state_.commandPromptActive = false;
        w.keyBox = state_.game.privateKey;
    } else {
        w.keyBox = state_.game.fedCommKey;
    }
}

bool Messaging::Ok(Radio radio) {
    SendWindowState& w = Window(radio);
    // For a plain message, the echo is the text exactly as typed.
    std::string sent = w.messageBox;
    okRefusal.clear();
    if (w.encrypt) {
        // Never sent in the clear when the player asked for encipherment and it cannot be done.
        if (!CanEncipher()) {
            okRefusal = "Not sent: the Twofish component (libfendra.so) was not found.";
            return false;
        }
        // FedComm enciphers with cipher object 1 and the secure channel with object 2; an empty
        // result means the key could not be used.
        auto line = EncipherMessage(Cipher(radio == Radio::FedComm ? 1 : 2), w.keyBox, w.messageBox);
        if (!line) {
            okRefusal = "Not sent: give your team's own key (hexadecimal digit pairs); the keys a "
                        "new game starts with are the same in every copy of MORVA.";
            return false;
        }
        // The game cuts a longer message, and a cut one can never be deciphered.
        if (line->size() > kMaxLine) {
            okRefusal = "Not sent: enciphered, the message is too long for the game; shorten it "
                        "to about 150 characters.";
            return false;
        }
        // Only a FedComm line has its CRs replaced with '*' before it is sent.
        if (radio == Radio::FedComm)
            for (char& ch : *line)
                if (ch == '\r') ch = '*';
        // The echo shows the marker and the plain text, while the box now holds the enciphered
        // line that goes to the game.
        sent = std::string(secureMarker) + " " + w.messageBox;
        w.messageBox = std::move(*line);
    }
    lastSentText = sent;
    w.echo = std::move(sent);
    w.pending = true;
    // The secure window turns the command prompt back on, and starter then sends the radio key.
    if (radio == Radio::Secure) state_.commandPromptActive = true;
    if (starter) starter();
    return true;
}

void Messaging::Cancel(Radio radio) {
    SendWindowState& w = Window(radio);
    // Only the secure window clears its pending flag here; a pending FedComm message stays queued
    // even though its box is emptied.
    if (radio == Radio::Secure) w.pending = false;
    w.messageBox.clear();
}

void Messaging::PendingSend() {
    // The secure channel goes first, then FedComm. Each pending message is sent with a trailing
    // CR, echoed in category 1 after "[ME] ", and then cleared. Without a send function the
    // message is still echoed and cleared.
    for (Radio radio : {Radio::Secure, Radio::FedComm}) {
        SendWindowState& w = Window(radio);
        if (!w.pending) continue;
        if (send_) send_(w.messageBox + "\r");
        addText("[ME] " + w.echo + "\r\n", 1);
        w.messageBox.clear();
        w.pending = false;
    }
}

}  // namespace morva
