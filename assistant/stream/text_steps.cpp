// The pipeline's own text steps: login answers, the StarDock location, route capture, blind
// T-warp protection and the command prompt.
#include <algorithm>
#include <optional>

#include "morva_support.h"
#include "stream_engine.h"
#include "text_util.h"

namespace morva {

using text::IFind;
using text::npos;

void StreamEngine::StepLogin() {
    // You have been on today.
    // Answered in the chunk that completes the phrase, however the text was cut (a length rule
    // on the chunk skipped a completing chunk of 2 or 4 characters). The display-text phrase is
    // looked for the same way, over the raw text before the chunk and the chunk.
    static constexpr std::string_view kRawPhrase = "for playing your turns today,";
    const bool rawShows = ShowsAcross(rawTail_, state_.rawChunk, kRawPhrase);
    // The game may hide that phrase in a control string, away from the plain text. Where the plain
    // text shows it only inside a radio body, it is another player's words.
    const bool plainShows = ShowsAcross(plainTail_, state_.plainChunk, kRawPhrase, rawShows);
    const bool inBody = rawShows && !Shows(kRawPhrase) && plainShows;
    if (Shows("you have been on today") || (rawShows && !inBody)) {
        takeoverPending_ = false;
        state_.loginState = 1;
        state_.createdBySeen = false;
        Send("\r");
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
    // A new character goes from its creation straight to the Command prompt, without the login
    // phrase: the first prompt of the session gets the answers a known trader's login gets.
    // Command [TL=00:00:00]:[1] (?=Help)? :   -- not "Computer command [TL=" or the corporate one.
    auto mainPrompt = [&] {
        static constexpr std::string_view kPrompt = "command [tl=";
        auto endsWith = [](std::string_view s, std::string_view suffix) {
            return s.size() >= suffix.size() && text::IFind(s.substr(s.size() - suffix.size()), suffix) == 0;
        };
        if (!windowFilter_.MayHold(kPrompt)) return false;
        for (std::size_t p = text::IFindEndingFrom(window_, kPrompt, tail_); p != npos;
             p = text::IFind(window_, kPrompt, p + 1)) {
            const std::string_view before = std::string_view(window_).substr(0, p);
            if (!endsWith(before, "computer ") && !endsWith(before, "corporate ")) return true;
        }
        return false;
    };
    if (takeoverPending_ && state_.loginState == 0 && mainPrompt()) {
        takeoverPending_ = false;
        state_.inGame = 1;
        if (AutomationIdle() && !state_.scriptRunning) {
            Send("i");
            Send("c");
            Send("n");
            state_.loginState = 2;
        }
    }
}

bool StreamEngine::ShowsAcross(std::string& tail, std::string_view text, std::string_view phrase, bool search) {
    bool shows = false;
    if (search) {
        // Only the seam needs the two together: the tail and the chunk's first bytes, and only
        // when those hold the phrase's last byte.
        const std::string_view head = text.substr(0, phrase.size() - 1);
        const char last = phrase.back();
        const char other = last >= 'a' && last <= 'z' ? static_cast<char>(last - 32)
                           : last >= 'A' && last <= 'Z' ? static_cast<char>(last + 32)
                                                        : last;
        const bool seamMay = !tail.empty() && (head.find(last) != std::string_view::npos ||
                                               (other != last && head.find(other) != std::string_view::npos));
        if (seamMay) {
            char buffer[128];
            std::string spill;
            std::string_view seam;
            if (tail.size() + head.size() <= sizeof buffer) {
                std::copy(tail.begin(), tail.end(), buffer);
                std::copy(head.begin(), head.end(), buffer + tail.size());
                seam = std::string_view(buffer, tail.size() + head.size());
            } else {
                spill = tail;
                spill += head;
                seam = spill;
            }
            shows = text::IFindEndingFrom(seam, phrase, tail.size()) != npos;
        }
        shows = shows || text::IHas(text, phrase);
    }
    if (text.size() >= phrase.size()) {
        tail.assign(text.substr(text.size() - phrase.size()));
    } else {
        tail.append(text);
        tail.erase(0, tail.size() > phrase.size() ? tail.size() - phrase.size() : 0);
    }
    return shows;
}

void StreamEngine::StepStarDock() {
    // The StarDock is located in sector 993.
    static constexpr std::string_view kPhrase = kTrackedPhrases[kStarDock];
    if (!MayBeInWindow(kStarDock)) return;
    for (std::size_t p = IFind(window_, kPhrase); p != npos; p = IFind(window_, kPhrase, p + 1)) {
        // Stored in the chunk that brings the character after the "." ("1.5." is no sector).
        const std::size_t dot = window_.find('.', p + 4);
        if (dot == npos || dot + 1 >= window_.size()) return;
        if (dot + 1 < tail_) continue;
        if (window_[dot + 1] >= '0' && window_[dot + 1] <= '9') continue;
        const std::string_view t = text::Between(window_, p + kPhrase.size(), dot);
        auto sector = text::ToWholeIn(t, 1, text::MaxSector(state_.game.universeSize));
        if (sector) store_.SetPortType(*sector, 9, MORVA_Time());
        return;
    }
}

namespace {

// The route's own lines of a plot, joined: "1 > (2) > (10) >" and " (993)". A line of anything
// else (a ship warping in, a radio message) came between them and is no part of it.
std::string RouteOfPlot(std::string_view lines) {
    std::string route;
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        std::string_view line = lines.substr(0, end);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        line = text::Trim(line);
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
        if (line.empty() || line.find_first_not_of("0123456789 >()") != std::string_view::npos) continue;
        if (!route.empty()) route += ' ';
        route += line;
    }
    return route;
}

}  // namespace

void StreamEngine::StepRoute() {
    // The shortest path (11 hops, 11 turns) from sector 1 to sector 993 is:
    // 1 > (2) > (10) > ... > (7688) >
    //  (7368) > (993)
    //
    // Engage the Autopilot? (Y/N/Single step/Express) [Y]
    //
    // A plot that spreads over more than two chunks is kept from its first line until its
    // autopilot prompt has come; a plot of the computer has none, its own prompt ends it.
    static constexpr std::string_view kHeader = kTrackedPhrases[kRouteHeader];
    static constexpr std::string_view kEngage = "\r\nengage the autopilot? (y";
    std::string carried;
    if (!routeCarry_.empty()) {
        carried = routeCarry_ + state_.gameChunk;
        routeCarry_.clear();
    }
    const std::string& two = carried.empty() ? window_ : carried;
    if (carried.empty() && !MayBeInWindow(kRouteHeader)) return;  // no plot to read or carry
    std::size_t last = npos;
    for (std::size_t h = IFind(two, kHeader); h != npos; h = IFind(two, kHeader, h + 1)) last = h;
    if (last != npos && IFind(two, kEngage, last) == npos &&
        IFind(two, "command [", last) == npos && two.size() - last <= kMaxRouteCarry)
        routeCarry_ = two.substr(last);

    const std::size_t p1 = IFind(two, kHeader);
    const std::size_t p2 = IFind(two, kEngage);
    if (p1 == npos || p2 == npos) return;
    const std::size_t p3 = IFind(two, "is:\r\n", p1 + 10);
    if (p3 == npos || p3 + 5 > p2) return;
    const std::string route = RouteOfPlot(text::Between(two, p3 + 5, p2 >= 2 ? p2 - 2 : 0));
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
    auto inTwo = [&](Tracked t) { return MayBeInTwoChunks(t) && text::IHas(s.twoChunkText, kTrackedPhrases[t]); };
    if (inTwo(kMove)) s.moveHold = true;
    if (inTwo(kUpgrade)) s.transportHold = true;
    // A prompt stays in twoChunkText for two chunks; it is answered in the chunk where it
    // first shows in full, so a prompt cut across chunks, or two prompts in consecutive
    // chunks, are each answered exactly once.
    auto blindPrompt = [&](std::string_view phrase, bool& hold, const char* why) {
        const bool fresh = Shows(phrase);
        if (fresh) {
            Send("n");
            hold = true;
            s.cancelAll = true;
            user_.SetStatusLine(why);
        }
        s.blindPromptToggle = fresh ? 1 : 0;
        return fresh;
    };
    blindPrompt("transport blind?", s.transportHold,
                "Blind T-Warp Protection answered No: the transport has no lock on its target.");
    if (Shows("inactivity warning:")) Send("#");
    // The game printed "Warping to Sector" before it asked; the ship never left.
    if (blindPrompt("want to make this jump blind", s.moveHold,
                    "Blind T-Warp Protection answered No: no fighter of yours locks on that sector, "
                    "so the ship stayed and no turn was used."))
        refundWarp_ = true;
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
    const bool locked = inTwo(kLocked);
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
    // Answered in the chunk that completes the question, once for each time it is asked.
    if (Shows("are you sure captain? (y/n)")) Send("n");
}

void StreamEngine::StepCommandPrompt() {
    // Command [TL=11:59:59]:[1234] (?=Help)? :   -- the sector field starts 23 characters in.
    // Read with the text before the chunk, so that a prompt cut anywhere gives its sector: a
    // field cut in its digits gives the digits come so far and is read again with the rest.
    // With several prompts the last one is where the player is now.
    const std::string& w = window_;
    if (Shows("command [")) {
        state_.moveHold = false;
        state_.transportHold = false;
    }
    std::optional<std::string> sector;
    for (std::size_t q = MayShow("command [") ? IFind(w, "command [", tail_ > 28 ? tail_ - 28 : 0) : npos; q != npos;
         q = IFind(w, "command [", q + 1)) {
        const std::size_t field = q + 23;
        if (field >= w.size()) continue;
        std::size_t close = w.find(']', field);
        if (close != std::string::npos && close >= field + 5) close = std::string::npos;
        // The field's last character: its "]", else its fifth character; read before this chunk,
        // the field was read then.
        const std::size_t last = close != std::string::npos ? close : field + 4;
        if (last < tail_) continue;
        sector = w.substr(field, (close != std::string::npos ? close : std::min(field + 5, w.size())) - field);
    }
    if (sector) state_.currentSector = *sector;
}

}  // namespace morva
