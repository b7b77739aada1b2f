// The pipeline's own text steps: login answers, the StarDock location, route capture, blind
// T-warp protection and the command prompt.
#include "morva_support.h"
#include "stream_engine.h"
#include "text_util.h"

namespace morva {

using text::FindLower;
using text::npos;

namespace {

bool Has(const std::string& lower, std::string_view phrase) { return FindLower(lower, phrase) != npos; }

}  // namespace

void StreamEngine::StepLogin() {
    const std::size_t length = state_.plainChunk.size();
    if (length > 2 && length != 4) {
        if (Shows("you have been on today") ||
            text::IFind(state_.rawChunk, "For playing your turns today,") != npos) {
            state_.loginState = 1;
            state_.createdBySeen = false;
            Send("\r");
        }
    }
    if (state_.loginState == 2) {
        if (Shows("- compact")) {
            Send("a");
            Send("q");
            Send("q");
            state_.loginState = 0;
        }
        if (Shows("- long")) {
            Send("q");
            Send("q");
            state_.loginState = 0;
        }
    }
    if (Shows("created by:")) state_.createdBySeen = true;
    if (state_.loginState == 3) {
        if (state_.createdBySeen) Send("c");
        Send("i");
        Send("c");
        Send("n");
        state_.createdBySeen = false;
        state_.loginState = 2;
    }
    if (state_.loginState == 1) {
        state_.loginState = 3;
        state_.inGame = 1;
        Send("\r");
    }
    if (Shows(" credits, interested?")) state_.creditsPromptSeen = true;
}

void StreamEngine::StepStarDock() {
    // The StarDock is located in sector 993.
    static constexpr std::string_view kPhrase = "stardock is located in sector ";
    const std::size_t p = FindLower(twoLower_, kPhrase);
    if (p == npos) return;
    const std::size_t dot = state_.twoChunkText.find('.', p + 4);
    if (dot == npos) return;
    const std::string_view t = text::Between(state_.twoChunkText, p + kPhrase.size(), dot);
    auto sector = text::IsNumeric(t) ? text::ToInteger(t) : std::nullopt;
    if (!sector || *sector < 1) return;
    store_.SetPortType(*sector, 9, MORVA_Time());
}

void StreamEngine::StepRoute() {
    // The shortest path (11 hops, 11 turns) from sector 1 to sector 993 is:
    // 1 > (2) > (10) > ... > (7688) >
    //  (7368) > (993)
    //
    // Engage the Autopilot? (Y/N/Single step/Express) [Y]
    const std::string& two = state_.twoChunkText;
    const std::size_t p1 = FindLower(twoLower_, "\r\nthe shortest path (");
    const std::size_t p2 = FindLower(twoLower_, "\r\nengage the autopilot? (y");
    if (p1 == npos || p2 == npos) return;
    const std::size_t p3 = FindLower(twoLower_, "is:\r\n", p1 + 10);
    if (p3 == npos || p3 + 5 > p2) return;
    std::string route(text::Trim(text::Between(two, p3 + 5, p2 >= 2 ? p2 - 2 : 0)));
    if (const std::size_t crlf = route.find("\r\n"); crlf != std::string::npos) route.erase(crlf, 2);
    const std::size_t gt = route.rfind('>');
    std::string dest = gt == std::string::npos ? route : route.substr(gt + 1);
    const std::size_t open = dest.find('('), close = dest.find(')');
    if (open != std::string::npos && close != std::string::npos && close > open)
        dest = dest.substr(open + 1, close - open - 1);
    auto n = text::IsNumeric(dest) ? text::ToInteger(dest) : std::nullopt;
    if (!(n && *n == 0)) state_.routeDestination = dest;
    messageTitle_ = "Route: " + route;
    user_.SetMessageCenterTitle(messageTitle_);
}

void StreamEngine::StepBlindTwarp() {
    ProgramState& s = state_;
    if (Has(twoLower_, "<move>")) s.moveHold = true;
    if (Has(twoLower_, "? (u=upgrade q=quit)")) s.transportHold = true;
    // A prompt stays in twoChunkText for two chunks; it is answered in the chunk where it
    // first shows in full, so a prompt cut across two chunks, or two prompts in consecutive
    // chunks, are each answered exactly once.
    auto blindPrompt = [&](std::string_view phrase, bool& hold) {
        const bool fresh = Shows(phrase);
        if (fresh) {
            Send("n");
            hold = true;
            s.cancelAll = true;
        }
        s.blindPromptToggle = fresh ? 1 : 0;
    };
    blindPrompt("transport blind?", s.transportHold);
    if (Shows("inactivity warning:")) Send("#");
    blindPrompt("want to make this jump blind", s.moveHold);
    if (Shows("fighters: ")) {
        s.prevKey.clear();
        s.lastKey.clear();
    }
    if (Shows("option? (a,d,i,r,p,?):?")) s.optionPromptSeen = true;
    if (Shows("command [tl=")) s.optionPromptSeen = false;
    if (Shows("stop in this sector (y,n,e") && s.prevKey == "y" && s.lastKey == "y") {
        Send("y");
        s.optionPromptSeen = false;
    }
    const bool locked = Has(twoLower_, "locked");
    if (locked && s.prevKey == "y" && s.lastKey == "y" && s.moveHold) {
        Send("y");
        s.moveHold = false;
    }
    if (locked && s.lastKey == "y" && s.prevKey == "\r" && s.transportHold) {
        Send("y");
        s.transportHold = false;
        s.creditsPromptSeen = false;
    }
    if (locked) {
        s.prevKey.clear();
        s.lastKey.clear();
        s.creditsPromptSeen = false;
    }
    if (Has(twoLower_, "are you sure captain? (y/n)")) Send("n");
}

void StreamEngine::StepCommandPrompt() {
    // Command [TL=11:59:59]:[1234] (?=Help)? :   -- the sector field starts 23 characters in.
    // Read in twoChunkText so that a prompt cut before its field still gives the sector; a
    // prompt counts in the chunk that completes "Command [", its field in the chunk where the
    // field starts (cut inside the field, the digits seen so far stand). With several prompts
    // the last one is where the player is now.
    const std::string& two = state_.twoChunkText;
    if (Shows("command [")) {
        state_.moveHold = false;
        state_.transportHold = false;
    }
    std::size_t field = npos;
    for (std::size_t q = FindLower(twoLower_, "command [", tail_ > 23 ? tail_ - 23 : 0); q != npos;
         q = FindLower(twoLower_, "command [", q + 1))
        if (q + 23 < two.size()) field = q + 23;
    if (field == npos) return;
    std::string sector(text::Between(two, field, field + 5));
    if (const std::size_t b = sector.find(']'); b != std::string::npos) sector.resize(b);
    state_.currentSector = sector;
}

}  // namespace morva
