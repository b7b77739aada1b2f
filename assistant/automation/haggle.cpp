/*
 * Trading arithmetic shared by the automations: it turns game price text into numbers, tells which
 * port classes buy a product, and produces each haggle round's offer. SendBestPrice carries a
 * HaggleState from prompt to prompt and sizes its counter step with CounterStep from how far the
 * port's quote moved. PurchaseAnswer gives fixed-share buying answers. Results go through
 * RoundEven, which uses the current floating-point rounding mode (ties to even by default).
 */
#include "haggle.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "text_util.h"

namespace morva::automation {

const char* ProductName(int product) {
    switch (product) {
        case 1: return "Fuel Ore";
        case 2: return "Organics";
        case 3: return "Equipment";
        default: return "";
    }
}

bool ClassBuys(int portClass, int product) {
    switch (product) {
        case 1: return portClass == 1 || portClass == 2 || portClass == 6 || portClass == 8;
        case 2: return portClass == 1 || portClass == 3 || portClass == 5 || portClass == 8;
        case 3: return portClass == 2 || portClass == 3 || portClass == 4 || portClass == 8;
        default: return false;
    }
}

double RoundEven(double value) { return std::nearbyint(value); }

std::optional<double> GamePrice(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ',') digits += c;
    const std::string trimmed = text::TrimCopy(digits);
    if (trimmed.empty() || trimmed.size() > 18) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(v)) return std::nullopt;
    for (char c : trimmed)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return std::nullopt;
    return v;
}

double CounterStep(double moved, double holds) {
    const double t = RoundEven(moved);
    const double h = holds;
    // With 50 holds: a move of 30 (at most 37.5) gives 17, a move of 40 gives 50, and a move of
    // 100 gives 150 (k = 2). A move of 300 or more runs the loop out and gives 0.
    if (t <= 0.75 * h) return RoundEven(0.3333333333 * h);
    if (t < h) return RoundEven(h);
    for (int k = 1; k <= 5; ++k)
        if (t < (k + 1) * h) return RoundEven((k + 1) * h);
    return 0;
}

double OpeningWhenPortBuys(double quote, double margin) { return quote + quote * margin / 100; }
double OpeningWhenPortSells(double quote, double margin) { return std::fabs(quote * margin / 100 - quote); }

BestPrice SendBestPrice(HaggleState& h, std::optional<double> opening, bool chosen, double holds) {
    // A step needs two quotes, so round 1 uses 0. previousQuote is updated before the switch, even
    // on round 4, so the next prompt measures its move from this quote.
    const double step = h.quoteCount <= 1 ? 0 : CounterStep(std::fabs(h.previousQuote - h.quote), holds);
    h.previousQuote = h.quote;
    switch (h.quoteCount) {
        case 1:
            if (chosen && opening) h.offer = *opening;
            break;
        case 2:
            if (!chosen) break;
            h.offer = h.side == 0 ? h.lastOffer - step : h.lastOffer + step;
            h.roundTwoOffer = h.offer;
            break;
        case 3:
            if (!chosen) break;
            h.offer = h.side == 0 ? h.roundTwoOffer - step : h.roundTwoOffer + step;
            break;
        case 4:
            return {true, 0};
        default:
            break;
    }
    // E.g. a quote of 5000 and an offer of 4000 differ by 1000, so 5000 is offered; the rounding
    // after this applies to a clamped offer too.
    if (std::fabs(h.quote - h.offer) > 750) h.offer = h.quote;
    h.offer = RoundEven(h.offer);
    return {false, h.offer};
}

std::optional<std::string> PurchaseAnswer(const std::string& priceText, int round) {
    static const double kShare[] = {0.95, 0.97, 0.99};
    if (round >= 1 && round <= 3) {
        const std::optional<double> price = GamePrice(priceText);
        if (!price) return std::nullopt;
        const double whole = RoundEven(*price);
        // Round 1 with "1,001": 1001 × 0.95 = 950.95, sent as "951". The long long cast keeps
        // to_string from printing a fraction.
        return std::to_string(static_cast<long long>(RoundEven(whole * kShare[round - 1])));
    }
    // Round 4 sends the price text unchanged, commas included.
    if (round == 4) return priceText;
    return std::nullopt;
}

}  // namespace morva::automation
