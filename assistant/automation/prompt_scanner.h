// Waiting for the game's words across chunks.
//
// A real server cuts its replies anywhere and puts other players' traffic between any two lines.
// An automation that tests each chunk for a phrase misses a phrase cut in two, sees a phrase of
// the chunk before a second time, or takes a quote from one prompt to answer the next. The
// scanner keeps the text not yet read and hands out the phrases it watches for one at a time, in
// the order the game printed them, each once. A phrase that carries a value ("Your offer [1,001]")
// is handed out only once the value's end has arrived, so the value is whole.
//
// The text fed is the game's own (radio bodies masked), so another player's words never count.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morva::automation {

struct PromptRule {
    PromptRule(int id_, std::string phrase_, std::string valueEnd_ = "", std::size_t maxValue_ = 80,
               bool exactCase_ = false)
        : id(id_), phrase(std::move(phrase_)), valueEnd(std::move(valueEnd_)), maxValue(maxValue_),
          exactCase(exactCase_) {}
    int id = 0;
    std::string phrase;       // matched ignoring ASCII case unless exactCase
    std::string valueEnd;     // when set, the value is the text between the phrase and this
    std::size_t maxValue = 80;  // a value longer than this ends where it stands
    bool exactCase = false;
};

struct PromptEvent {
    int id = 0;
    std::string value;  // the text after the phrase up to valueEnd (empty without one)
};

class PromptScanner {
public:
    void SetRules(std::vector<PromptRule> rules);
    // Appends the game text of one chunk.
    void Feed(std::string_view text);
    // The next phrase in the text, in the order printed; false when none is complete yet.
    bool Next(PromptEvent& event);
    // Forgets the text read so far (a new start).
    void Clear() { text_.clear(); lower_.clear(); }
    std::size_t Pending() const { return text_.size(); }

private:
    void Drop(std::size_t count);

    std::vector<PromptRule> rules_;
    std::string text_;
    std::string lower_;
    std::size_t longest_ = 0;
};

}  // namespace morva::automation
