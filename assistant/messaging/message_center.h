// The Message Center's core: radio messages picked out of the received text (pipeline step 19),
// addText, the one way anything posts a line to the Message Center, and the two send windows'
// state with the pending send (step 18).
//
// Capture keeps the text of an unfinished message across chunks, so where chunks are cut never
// changes what is posted: a message is complete once its header line, its body line and one more
// line end have arrived, and it is posted once, whole. Every message in a chunk is taken, in
// order.
//
// The keys are secrets: they are read from the current game settings (or the key boxes) when a
// message is enciphered or deciphered and go nowhere else.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/program_state.h"

namespace morva {

class clsTwofish;
class FendraLibrary;
struct PipelineHooks;

// The Message Center window as the core sees it.
class MessageCenterView {
public:
    virtual ~MessageCenterView() = default;
    virtual bool Visible() const = 0;
    // One posted line: `line` is what the display shows (code page 437, with the category's
    // colour sequence before and the reset after), `text` the same without the colours.
    virtual void Write(int category, const std::string& text, const std::string& line) = 0;
    // A deployed-fighter report named this sector: "Move To..." takes it.
    virtual void SetMoveTo(int /*sector*/) {}
};

// What the FedComm and secure-channel windows hold; the windows show and edit it.
struct SendWindowState {
    std::string messageBox;  // code page 437
    std::string keyBox;
    bool encrypt = false;
    bool pending = false;  // a prepared message waits for the next chunk
    std::string echo;      // what the Message Center shows after "[ME] " once it is sent
};

enum class Radio { FedComm = 0, Secure = 1 };

class Messaging {
public:
    Messaging(ProgramState& state, std::shared_ptr<FendraLibrary> library);
    ~Messaging();
    Messaging(const Messaging&) = delete;
    Messaging& operator=(const Messaging&) = delete;

    // Takes steps 18 and 19 of the pipeline; `send` writes to the game's socket.
    void Attach(PipelineHooks& hooks, std::function<void(const std::string&)> send);
    void SetView(MessageCenterView* view) { view_ = view; }

    // Posts one line in a display category (1 own messages and scripts, 2 FedComm, channel and
    // hails, 3 deployed fighters, 4 shipboard computers, 5 the assistant's information lines).
    // Dropped while the Message Center is hidden.
    void addText(const std::string& text, int category);

    // Step 18: a prepared secure-channel, then FedComm message is sent and echoed.
    void PendingSend();
    // Step 19 on one chunk's plain text.
    void Capture(std::string_view plainChunk);

    // The send windows: loading, "OK" and "C&ancel". Ok is false when nothing was prepared
    // (encryption checked but no usable key, no Twofish component, or an enciphered line longer
    // than the game takes): the window then stays open.
    SendWindowState& Window(Radio radio) { return windows_[static_cast<int>(radio)]; }
    void Load(Radio radio);
    bool Ok(Radio radio);
    // Why the last Ok prepared nothing ("" when it did).
    std::string okRefusal;
    // The longest line the message box holds and the game takes as one message.
    static constexpr std::size_t kMaxLine = 250;
    void Cancel(Radio radio);
    ProgramState& State() { return state_; }
    // Whether the Twofish component can be used at all.
    bool CanEncipher() const;
    // Sends the game's radio key for the window just confirmed (Starter).
    std::function<void()> starter;

    // The last message, as Processing found it.
    bool messageCapture = false;
    std::string messageText;
    int messageKind = 0;
    std::string messageSender, messageChannel, messageBody;
    // The text echoed for the message prepared last (each window keeps its own echo, so two
    // messages waiting at once are each echoed as they were written).
    std::string lastSentText;

    // An unfinished message longer than this is given up (it is no radio message).
    static constexpr std::size_t kMaxMessage = 8192;

private:
    void Process();
    bool TryComplete();
    clsTwofish& Cipher(int owner);

    ProgramState& state_;
    std::shared_ptr<FendraLibrary> library_;
    // One component each for the Message Center, FedComm and the secure channel, made on first use.
    std::array<std::unique_ptr<clsTwofish>, 3> ciphers_;
    std::array<SendWindowState, 2> windows_;
    std::function<void(const std::string&)> send_;
    MessageCenterView* view_ = nullptr;
    // Text not yet part of a message (a header may be cut across chunks); it starts with the
    // character before, so a header is known to begin a line.
    std::string scan_ = "\n";
};

}  // namespace morva
