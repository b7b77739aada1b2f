#include "prompt_scanner.h"

#include "text_util.h"

namespace morva::automation {

void PromptScanner::SetRules(std::vector<PromptRule> rules) {
    rules_ = std::move(rules);
    longest_ = 0;
    for (PromptRule& r : rules_) {
        if (!r.exactCase) r.phrase = text::Lower(r.phrase);
        if (r.phrase.size() > longest_) longest_ = r.phrase.size();
    }
}

void PromptScanner::Feed(std::string_view text) {
    text_.append(text);
    lower_.append(text::Lower(text));
}

void PromptScanner::Drop(std::size_t count) {
    text_.erase(0, count);
    lower_.erase(0, count);
}

bool PromptScanner::Next(PromptEvent& event) {
    const PromptRule* first = nullptr;
    std::size_t at = text::npos;
    for (const PromptRule& r : rules_) {
        const std::size_t p = r.exactCase ? text_.find(r.phrase) : lower_.find(r.phrase);
        // The earliest phrase wins; of two starting together the longer ("Arriving sector" over a
        // shorter phrase inside it).
        if (p != text::npos && (p < at || (p == at && r.phrase.size() > first->phrase.size()))) {
            at = p;
            first = &r;
        }
    }
    if (!first) {
        // Only the tail that may be the start of a phrase cut by the chunk is kept.
        if (text_.size() >= longest_) Drop(text_.size() - (longest_ > 0 ? longest_ - 1 : 0));
        return false;
    }
    std::size_t end = at + first->phrase.size();
    event.id = first->id;
    event.value.clear();
    if (!first->valueEnd.empty()) {
        const std::size_t stop = text::IFind(text_, first->valueEnd, end);
        if (stop == text::npos || stop - end > first->maxValue) {
            // The value, or its end marker, may still be on its way.
            if (text_.size() - end < first->maxValue + first->valueEnd.size()) {
                Drop(at);
                return false;
            }
            event.value = text_.substr(end, first->maxValue);
            end += first->maxValue;
        } else {
            event.value = text_.substr(end, stop - end);
            end = stop;
        }
    }
    Drop(end);
    return true;
}

}  // namespace morva::automation
