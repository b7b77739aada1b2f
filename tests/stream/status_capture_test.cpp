// The ship-status panel, the prompt context and the panel's number format.
#include "stream_harness.h"

#include "status_capture.h"

namespace morva::test {
namespace {

TEST(StatusCapture, PanelNumberFormat) {
    // The format follows the length of the text as given, commas included: up to six characters it
    // is grouped in threes, seven are shown unchanged, eight or nine are divided by a thousand
    // with K, and ten or more by a million with M. So "1234567" stays as is, but "1,234,567", nine
    // characters, becomes "1,234K".
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0"},           {"150", "150"},         {"-150", "-150"},         {"1234", "1,234"},
        {"12345", "12,345"},  {"123456", "123,456"},  {"1234567", "1234567"},   {"12345678", "12,345K"},
        {"123456789", "123,456K"}, {"1234567890", "1,234M"}, {"123456789012", "123,456M"},
        {"-12345678", "-12,345K"}, {"100,000", "100,000"}, {"1,234,567", "1,234K"}};
    for (auto [value, shown] : cases) EXPECT_EQ(FormatPanelNumber(value), shown) << value;
}

TEST(StatusCapture, ShipInfoDisplayFillsThePanel) {
    Harness h;
    const std::string bytes =
        ReadBytes(Capture("mrdon_twist_integration__parsing__info_test.script.server-cp437.bin"));
    // The info capture is fed in 2000-byte pieces, so its lines may be cut anywhere.
    for (std::size_t p = 0; p < bytes.size(); p += 2000) h.Feed(bytes.substr(p, 2000));
    auto panel = [&](PanelLabel l) { return h.state.Panel(l).text; };
    // Turns left     : 19993 / Total Holds    : 20 - Fuel Ore=2 Organics=3 Empty=15
    // Fighters       : 2,500 / Credits        : 140,585
    EXPECT_EQ(panel(PanelLabel::mcTurns), "19993");
    // 19993 turns show green; the TurnsColour cases show 19 red and 20 green.
    EXPECT_EQ(h.state.Panel(PanelLabel::mcTurns).colour, PanelColour::Green);
    EXPECT_EQ(panel(PanelLabel::mcTotalHolds), "20");
    EXPECT_EQ(h.state.Panel(PanelLabel::mcTotalHolds).colour, PanelColour::DarkGreen);
    EXPECT_EQ(panel(PanelLabel::mcFuel), "2");
    EXPECT_EQ(panel(PanelLabel::mcOrganics), "3");
    // Equipment is not named in the holds line, so it shows 0.
    EXPECT_EQ(panel(PanelLabel::mcEquipment), "0");
    EXPECT_EQ(panel(PanelLabel::mcEmpty), "15");
    EXPECT_EQ(panel(PanelLabel::mcFigs), "2,500");
    EXPECT_EQ(panel(PanelLabel::mcCredits), "140,585");
    EXPECT_EQ(panel(PanelLabel::mcSector), "190");
    // The window was told about every change.
    EXPECT_EQ(h.user.panel[PanelLabel::mcCredits].text, "140,585");
}

TEST(StatusCapture, InfoDisplayCutAfterItsFightersLineIsReadWhole) {
    // Fighters       : 2,500 / Ether Probes   : 25 / ... / Credits        : 140,585, blank line
    const std::string bytes =
        ReadBytes(Capture("mrdon_twist_integration__parsing__info_test.script.server-cp437.bin"));
    // The cuts cover every byte from the Fighters line up to the command prompt after it.
    const std::size_t from = bytes.find("Fighters"), to = bytes.find("Command", from);
    ASSERT_NE(to, std::string::npos);
    for (std::size_t cut = from; cut < to; ++cut) {
        Harness h;
        h.Feed(bytes.substr(0, cut));
        h.Feed(bytes.substr(cut));
        // The probe, fighter and credit values must come out the same wherever the two-chunk split
        // falls.
        EXPECT_EQ(h.state.Panel(PanelLabel::mcProbes).text, "25") << "cut at " << cut;
        EXPECT_EQ(h.state.Panel(PanelLabel::mcFigs).text, "2,500") << "cut at " << cut;
        EXPECT_EQ(h.state.Panel(PanelLabel::mcCredits).text, "140,585") << "cut at " << cut;
    }
}

TEST(StatusCapture, TurnsColour) {
    const std::tuple<const char*, const char*, PanelColour> cases[] = {
        {"Turns left     : 15\r\n", "15", PanelColour::Red},
        {"Turns left     : 20\r\n", "20", PanelColour::Green},
        {"Turns left     : Unlimited\r\n", "No Limit", PanelColour::Green},
        {"One turn deducted, 19 turns left.\r\n", "19", PanelColour::Red}};
    // Each case gets a fresh harness so no earlier turns value carries over.
    for (auto [text, shown, colour] : cases) {
        Harness h;
        h.Feed(text);
        EXPECT_EQ(h.state.Panel(PanelLabel::mcTurns).text, shown) << text;
        EXPECT_EQ(h.state.Panel(PanelLabel::mcTurns).colour, colour) << text;
    }
}

TEST(StatusCapture, AgreedTradeAdjustsTheHoldsAtTheNextYouHave) {
    Harness h;
    h.Feed("Total Holds    : 100 - Fuel Ore=10 Empty=90\r\n");
    // The purchase is only held once "Agreed" is seen; the panel keeps its old value until the
    // next "You have" line.
    h.Feed("How many holds of Fuel Ore do you want to buy [90]? 50\r\nAgreed, 50 units.\r\n");
    EXPECT_EQ(h.state.Panel(PanelLabel::mcFuel).text, "10");
    h.Feed("You have 1,000 credits and 40 empty cargo holds.\r\n");
    // 10 held plus 50 bought gives 60; the empty holds and credits come straight from the "You
    // have" line.
    EXPECT_EQ(h.state.Panel(PanelLabel::mcFuel).text, "60");
    EXPECT_EQ(h.state.Panel(PanelLabel::mcEmpty).text, "40");
    EXPECT_EQ(h.state.Panel(PanelLabel::mcCredits).text, "1,000");
    // More than the total holds shows N/A.
    h.Feed("How many holds of Fuel Ore do you want to buy [40]? 60\r\nAgreed, 60 units.\r\n");
    h.Feed("You have 10 credits and 0 empty cargo holds.\r\n");
    // 60 plus 60 more is 120, above the 100 total holds, so the panel gives up the count.
    EXPECT_EQ(h.state.Panel(PanelLabel::mcFuel).text, "N/A");
}

TEST(StatusCapture, RefusedOfferLeavesTheHolds) {
    // The refusal in the chunk of the agreement, in the next chunk, or after the haggling.
    const std::vector<std::vector<std::string>> cases = {
        {"Agreed, 10 units.\r\nYour offer [500] ? 200\r\nWe're not interested.\r\n\r\nYou have 1,000 credits and 90 empty cargo holds.\r\n"},
        {"Agreed, 10 units.\r\n", "Your offer [500] ? 200\r\nWe're not interested.\r\n\r\nYou have 1,000 credits and 90 empty cargo holds.\r\n"},
        {"Agreed, 10 units.\r\n", "Your offer [500] ? 440\r\n", "Your offer [470] ? 440\r\nWe're not interested.\r\n",
         "\r\nYou have 1,000 credits and 90 empty cargo holds.\r\n"},
    };
    // Each pass starts from 10 Fuel Ore and 90 empty holds, then feeds the offer, refusal and "You
    // have" line in the pieces of its case.
    for (const auto& chunks : cases) {
        Harness h;
        h.Feed("Total Holds    : 100 - Fuel Ore=10 Empty=90\r\n");
        h.Feed("How many holds of Fuel Ore do you want to buy [90]? 10\r\n");
        for (const std::string& chunk : chunks) h.Feed(chunk);
        // A refusal drops the held agreement, so the "You have" line adds nothing.
        EXPECT_EQ(h.state.Panel(PanelLabel::mcFuel).text, "10") << chunks.size();
        EXPECT_EQ(h.state.Panel(PanelLabel::mcEmpty).text, "90") << chunks.size();
        EXPECT_EQ(h.state.Panel(PanelLabel::mcCredits).text, "1,000") << chunks.size();
        // The next trade is counted again.
        h.Feed("How many holds of Fuel Ore do you want to buy [90]? 5\r\nAgreed, 5 units.\r\n");
        h.Feed("SOLD!  Come back anytime!\r\n\r\nYou have 800 credits and 85 empty cargo holds.\r\n");
        // The next agreed trade is counted as usual: 10 plus 5 gives 15.
        EXPECT_EQ(h.state.Panel(PanelLabel::mcFuel).text, "15") << chunks.size();
    }
}

TEST(StatusCapture, PortPurchasesFollowTheCommerceReport) {
    const std::string bytes =
        ReadBytes(Capture("mrdon_twist_integration__parsing__port-buy.script.server-cp437.bin"));
    for (std::size_t size : {1, 64, 100, 333, 1024, 4096}) {
        Harness h;
        // The holds line gives the panel a total to adjust from before the capture's trades.
        h.Feed("Total Holds    : 20 - Empty=20\r\n");
        for (std::size_t p = 0; p < bytes.size(); p += size) h.Feed(bytes.substr(p, size));
        // Agreed, 2 units. (Fuel Ore) / Agreed, 3 units. (Organics)
        EXPECT_EQ(h.state.Panel(PanelLabel::mcFuel).text, "2") << size;
        EXPECT_EQ(h.state.Panel(PanelLabel::mcOrganics).text, "3") << size;
        // 20 empty holds less 2 Fuel Ore and 3 Organics gives 15.
        EXPECT_EQ(h.state.Panel(PanelLabel::mcEmpty).text, "15") << size;
        // You have 374,916 credits and 15 empty cargo holds.
        EXPECT_EQ(h.state.Panel(PanelLabel::mcCredits).text, "374,916") << size;
        // One turn deducted, 19993 turns left.
        EXPECT_EQ(h.state.Panel(PanelLabel::mcTurns).text, "19993") << size;
    }
}

TEST(StatusCapture, ThePortPutsRightHoldsThePanelCouldNotFollow) {
    // A steal and a planet's load change the holds without a line the panel reads; the next
    // docking's report and "You have" line tell the truth again, wherever the chunks are cut.
    auto report = [](int fuel, int equipment, int empty) {
        return " Items     Status  Trading % of max OnBoard\r\n -----     ------  ------- -------- -------\r\n"
               "Fuel Ore   Buying    2030    100%       " + std::to_string(fuel) + "\r\n"
               "Organics   Buying    2970    100%       0\r\n"
               "Equipment  Selling   2800    100%       " + std::to_string(equipment) + "\r\n\r\n\r\n"
               "You have 99,000 credits and " + std::to_string(empty) + " empty cargo holds.\r\n\r\n";
    };
    // Traced: the steal changes nothing, then the report sets Equipment 50 and empty 0; the sale
    // gives Equipment 0 and empty 50; the transmission's "You have" line is ignored; buying gives
    // Fuel 50, empty 0; the planet drop changes nothing until the report sets Fuel 0 and empty 50;
    // the last purchase ends at Fuel 50, empty 0.
    const std::string run =
        "Total Holds    : 50 - Empty=50\r\n"
        // steal 50 Equipment
        "Success! You slip away with 50 holds of Equipment,\r\n" + report(0, 50, 0) +
        "How many holds of Equipment do you want to sell [50]? 50\r\nAgreed, 50 units.\r\n"
        "You have 120,000 credits and 50 empty cargo holds.\r\n"
        // another player's words are no port's
        "Incoming transmission from Grell on channel 1:\r\nYou have 1 credits and 0 empty cargo holds.\r\n\r\n"
        // buy 50 Fuel Ore, leave them on a planet, buy again
        "How many holds of Fuel Ore do you want to buy [50]? 50\r\nAgreed, 50 units.\r\n"
        "You have 100,000 credits and 0 empty cargo holds.\r\n"
        "You leave 50 holds of Fuel Ore on the planet.\r\n" + report(0, 0, 50) +
        "How many holds of Fuel Ore do you want to buy [50]? 50\r\nAgreed, 50 units.\r\n"
        "You have 80,000 credits and 0 empty cargo holds.\r\n";
    for (std::size_t size : {1, 7, 64, 4096}) {
        Harness h;
        std::vector<std::string> seen;
        // After each piece, any of the three panels showing N/A records the text fed so far; the
        // run must never pass through N/A, not even for a moment.
        for (std::size_t p = 0; p < run.size(); p += size) {
            h.Feed(run.substr(p, size));
            for (PanelLabel l : {PanelLabel::mcEmpty, PanelLabel::mcFuel, PanelLabel::mcEquipment})
                if (h.state.Panel(l).text == "N/A") seen.push_back(run.substr(0, p + size));
        }
        EXPECT_TRUE(seen.empty()) << "pieces of " << size << ": N/A after " << (seen.empty() ? "" : seen.front());
        EXPECT_EQ(h.state.Panel(PanelLabel::mcFuel).text, "50") << size;
        EXPECT_EQ(h.state.Panel(PanelLabel::mcEquipment).text, "0") << size;
        EXPECT_EQ(h.state.Panel(PanelLabel::mcEmpty).text, "0") << size;
    }
}

TEST(StatusCapture, PromptContextLastPhraseWins) {
    Harness h;
    h.Feed("Command [TL=00:00:00]:[1] (?=Help)? : ");
    // The command prompt sets context 1 and marks the command prompt active.
    EXPECT_EQ(h.state.promptContext, 1);
    EXPECT_TRUE(h.state.commandPromptActive);
    h.Feed("Computer command [TL=00:00:00]:[1] (?=Help)? ");
    EXPECT_EQ(h.state.promptContext, 2);
    h.Feed("Command [TL=00:00:00]:[1] (?=Help)? : P\r\nDocking...\r\n");
    // A command prompt followed by "P" and "Docking..." sets 5, so the last phrase in the text
    // decides, not the prompt before it.
    EXPECT_EQ(h.state.promptContext, 5);
}

TEST(StatusCapture, AlignmentAndFighterRules) {
    Harness h;
    h.Feed("Rank and Exp   : 1,500 points, Alignment=-150 Crook\r\n");
    EXPECT_EQ(h.state.Panel(PanelLabel::mcExp).text, "1,500");
    EXPECT_EQ(h.state.Panel(PanelLabel::mcAlign).text, "-150");
    // A negative alignment shows red.
    EXPECT_EQ(h.state.Panel(PanelLabel::mcAlign).colour, PanelColour::Red);
    h.Feed("For that you receive 20 experience point(s).\r\n");
    // The experience gain is added to the shown value: 1,500 plus 20 gives 1,520, formatted again.
    EXPECT_EQ(h.state.Panel(PanelLabel::mcExp).text, "1,520");
    h.Feed("Fighters       : 0\r\n\r\n");  // the info display ends with a blank line
    EXPECT_EQ(h.state.Panel(PanelLabel::mcFigs).colour, PanelColour::Red);
    // Shields and photons are not in the text, yet show 0 once the display's closing blank line is
    // seen.
    EXPECT_EQ(h.state.Panel(PanelLabel::mcShields).text, "0");
    EXPECT_EQ(h.state.Panel(PanelLabel::mcPhotons).text, "0");
}

TEST(StatusCapture, LastVisitNoteBeforeTheDisplayIsStored) {
    TempDir dir;
    Harness h;
    h.UseDatabase(dir.Path());
    h.state.statusText = "Connected";
    const std::string display = "\r\nSector  : 77 in uncharted space.\r\nWarps to Sector(s) :  5\r\n\r\n";
    h.Feed(display);
    // The note follows the status text after three spaces; a sector with no stored visit is a
    // first visit.
    EXPECT_EQ(h.user.statusLine, "Connected   [Sector 77 first visit]");
    h.Feed(display);
    // The second display finds the visit stored by the first and names its date and time.
    EXPECT_NE(h.user.statusLine.find("Connected   [Sector 77 Visited On "), std::string::npos);
    EXPECT_NE(h.user.statusLine.find(" At "), std::string::npos);
}

TEST(StatusCapture, LastVisitNoteWhereverTheDisplayIsCut) {
    const std::string display = "\r\nSector  : 77 in uncharted space.\r\nWarps to Sector(s) :  5\r\n\r\n";
    const std::size_t label = display.find("Sector");
    // Cuts from just inside the "Sector" label to just past the number's end split the sector line
    // before the engine can see which sector it is.
    for (std::size_t cut = label + 1; cut < display.find(" in") + 2; ++cut) {
        TempDir dir;
        Harness h;
        h.UseDatabase(dir.Path());
        h.state.statusText = "Connected";
        h.Feed(display.substr(0, cut));
        h.Feed(display.substr(cut));
        EXPECT_EQ(h.user.statusLine, "Connected   [Sector 77 first visit]") << "cut at " << cut;
    }
    // Chunks of one to five bytes never hold the whole sector line at once.
    for (std::size_t size = 1; size <= 5; ++size) {
        TempDir dir;
        Harness h;
        h.UseDatabase(dir.Path());
        h.state.statusText = "Connected";
        for (std::size_t p = 0; p < display.size(); p += size) h.Feed(display.substr(p, size));
        EXPECT_EQ(h.user.statusLine, "Connected   [Sector 77 first visit]") << "chunks of " << size;
    }
}

TEST(StatusCapture, PromptThatCameLastSetsTheContext) {
    // After the automatic login: the computer's prompt, then the command prompt, in one chunk.
    Harness h;
    h.Feed("Computer command [TL=00:00:00]:[1] (?=Help)? Q\r\n\r\n<Computer deactivated>\r\n\r\n"
           "Command [TL=00:00:00]:[1] (?=Help)? : ");
    // Both prompts arrive in one chunk, and the command prompt, coming last, sets context 1.
    EXPECT_EQ(h.state.promptContext, 1);
    h.Feed("Command [TL=00:00:00]:[1] (?=Help)? : C\r\n<Computer activated>\r\n\r\n"
           "Computer command [TL=00:00:00]:[1] (?=Help)? ");
    // In the reverse order the computer prompt comes last and sets 2.
    EXPECT_EQ(h.state.promptContext, 2);
}

TEST(StatusCapture, LaterValuesAndEveryTradeOfAChunkCount) {
    // Two trades and their reports in one chunk: each adjusts its own product.
    Harness h;
    h.Feed("Total Holds    : 100 - Fuel Ore=10 Empty=90\r\n");
    h.Feed("How many holds of Fuel Ore do you want to sell [10]? 10\r\nAgreed, 10 units.\r\n"
           "You have 1,500 credits and 100 empty cargo holds.\r\n\r\n"
           "How many holds of Organics do you want to buy [100]? 30\r\nAgreed, 30 units.\r\n"
           "You have 900 credits and 70 empty cargo holds.\r\n");
    // Two trades in one chunk each adjust their own product: Fuel 10 less 10 sold gives 0, and
    // Organics 0 plus 30 bought gives 30.
    EXPECT_EQ(h.state.Panel(PanelLabel::mcFuel).text, "0");
    EXPECT_EQ(h.state.Panel(PanelLabel::mcOrganics).text, "30");
    EXPECT_EQ(h.state.Panel(PanelLabel::mcEmpty).text, "70");
    EXPECT_EQ(h.state.Panel(PanelLabel::mcCredits).text, "900");
    // A holds display after a trade already holds its result.
    h.Feed("How many holds of Organics do you want to buy [70]? 5\r\nAgreed, 5 units.\r\n"
           "You have 800 credits and 65 empty cargo holds.\r\nTotal Holds    : 100 - Organics=35 Empty=65\r\n");
    // The holds line already counts the 5 just bought, so the panel takes 35 from it instead of
    // adding 5 again to get 40.
    EXPECT_EQ(h.state.Panel(PanelLabel::mcOrganics).text, "35");
    EXPECT_EQ(h.state.Panel(PanelLabel::mcEmpty).text, "65");
    // Two experience gains after the info display both count.
    h.Feed("Rank and Exp   : 100 points, Alignment=5 Neutral\r\nYou receive 2 experience point(s).\r\n"
           "You receive 3 experience point(s).\r\n");
    // Both gains after the info display count: 100 plus 2 plus 3 gives 105.
    EXPECT_EQ(h.state.Panel(PanelLabel::mcExp).text, "105");
}

TEST(StatusCapture, EachWarpCostsItsTurns) {
    Harness h;
    // Turns to Warp  : 3  (info display)
    h.Feed("Turns to Warp  : 3\r\nTurns left     : 100\r\n");
    h.Feed("<Move>\r\nWarping to Sector 993 \r\n\r\nSector  : 993 in x.\r\n");
    // Each move costs the 3 turns from "Turns to Warp": 100 less 3 gives 97.
    EXPECT_EQ(h.state.Panel(PanelLabel::mcTurns).text, "97");
    h.Feed("Auto Warping to sector 2\r\n\r\nAuto Warping to sector 10\r\n");
    // Each "Auto Warping" line is a move: 97 less 2 times 3 gives 91.
    EXPECT_EQ(h.state.Panel(PanelLabel::mcTurns).text, "91");
    // The next info display corrects it; a move after it in the same chunk still counts.
    h.Feed("Turns left     : 50\r\n<Move>\r\nWarping to Sector 5 \r\n");
    // The new 50 is taken first, then the move after it in the same chunk: 50 less 3 gives 47.
    EXPECT_EQ(h.state.Panel(PanelLabel::mcTurns).text, "47");
    h.Feed("Turns left     : Unlimited\r\nWarping to Sector 6 \r\n");
    // With unlimited turns a move takes nothing away.
    EXPECT_EQ(h.state.Panel(PanelLabel::mcTurns).text, "No Limit");
}

TEST(StatusCapture, CaptureLogHasEveryChunkAsItArrives) {
    // Nothing waits for the line to end: a crash after any chunk leaves that chunk in the file.
    Harness h;
    h.user.logOpen = true;
    h.Feed("Sector  : 1 in The Federation.\r\n");
    // The chunk is written to the log as it came.
    EXPECT_EQ(h.user.log, "Sector  : 1 in The Federation.\r\n");
    // Thirty single x bytes, fed one chunk each.
    for (int i = 2; i <= 31; ++i) h.Feed("x");
    // After thirty x bytes the log holds a line break, and the next byte starts after it.
    EXPECT_EQ(h.user.log, "Sector  : 1 in The Federation.\r\n" + std::string(29, 'x') + "x\r\n");
    h.Feed("y");
    EXPECT_EQ(h.user.log.substr(h.user.log.size() - 3), "\r\ny");
}

TEST(StatusCapture, RowsWithoutAVisitAreNeverVisited) {
    TempDir dir;
    Harness h;
    h.UseDatabase(dir.Path());
    h.state.statusText = "Connected";
    {  // a row made by a CIM load: no visit date
        sql::Database db = sql::Database::Open(h.state.game.gameDatabasePath);
        // A second connection inserts a row with only the sector and LastUpdated, as a load would;
        // the scope closes it before the display is fed.
        db.Exec("INSERT INTO SectorInfo(Sector, LastUpdated) VALUES(77, 5)");
    }
    h.Feed("\r\nSector  : 77 in uncharted space.\r\nWarps to Sector(s) :  5\r\n\r\n");
    // A stored row with no visit date still gives the first-visit note.
    EXPECT_EQ(h.user.statusLine, "Connected   [Sector 77 first visit]");
}

}  // namespace
}  // namespace morva::test
