// The haggle arithmetic the trading automations share, and the port classes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace morva::automation {

// Products: 1 Fuel Ore, 2 Organics, 3 Equipment, as the game lists them.
const char* ProductName(int product);
// Whether a port of the class (the game database's code) buys the product: Fuel Ore for 1, 2,
// 6 and 8, Organics for 1, 3, 5 and 8, Equipment for 2, 3, 4 and 8.
bool ClassBuys(int portClass, int product);

// Whole credits, a tie to the even number.
double RoundEven(double value);

// A price as the game prints it ("1,001", "93.46"): commas ignored; nothing when not a number.
std::optional<double> GamePrice(const std::string& text);

// The counter-offer step, in whole credits, for a port that moved its price by `moved`
// between two quotes, on a ship of `holds` holds: a third of the holds when it barely moved,
// else one to six times the holds by how far it moved, and nothing once it moved six times
// the holds or more.
double CounterStep(double moved, double holds);

// One haggle's state, as the paired trading keeps it between prompts.
struct HaggleState {
    int quoteCount = 0;       // quotes seen in this haggle; 1 at the port's first price
    double quote = 0;         // the price of the prompt being answered
    double previousQuote = 0;
    int side = 0;             // 0 the port buys (the ship sells), 1 the port sells
    double offer = 0;
    double lastOffer = 0;
    double roundTwoOffer = 0;
};

// What SendBestPrice answers a prompt with.
struct BestPrice {
    bool acceptQuote = false;  // round 4: Enter alone, taking the port's price
    double offer = 0;          // otherwise the offer to send
};

// SendBestPrice for the prompt whose price is h.quote. `opening` is the round-1 offer from the
// probe's margin (nothing when the side is unknown); while the product concerned is not chosen
// rounds 1 to 3 compute nothing and the offer keeps its value. `holds` is the ship's total
// holds. An offer more than 750 credits from the quote is replaced by it.
BestPrice SendBestPrice(HaggleState& h, std::optional<double> opening, bool chosen, double holds);

// The round-1 offers from the probe's margin m (percent): the port buying pays the quote
// raised by m percent, the port selling takes it lowered by m percent.
double OpeningWhenPortBuys(double quote, double margin);
double OpeningWhenPortSells(double quote, double margin);

// A purchase answer of the automations that buy at a quoted price (mega jettison and others):
// rounds 1 to 3 offer 95, 97 and 99 percent of the price, round 4 the price itself, later rounds
// nothing. The text to send before the carriage return; nothing when nothing is sent.
std::optional<std::string> PurchaseAnswer(const std::string& priceText, int round);

}  // namespace morva::automation
