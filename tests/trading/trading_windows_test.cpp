// The trading windows' own logic: the option buttons and the products, "Swap Ports", the
// preselection of mega jettison's products.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "frm_megajettison.h"
#include "frm_paired.h"
#include "sqlite_db.h"

namespace morva::trading {
namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "trading_windows_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// The paired-trading form on its own: the keys it sends and the messages it gives, recorded.
struct PairedFormRig {
    explicit PairedFormRig(const std::string& gameDb = "") {
        state.game.gameDatabasePath = gameDb;
        form.attention = [this](const QString&, const QString& text) { told << text; };
    }
    QApplication& app = App();  // before any window
    ProgramState state;
    UserSide user;
    std::string keys;
    PairedTrading trading{state, user, [this](const std::string& k) { keys += k; }};
    frmPaired form{trading, state};
    QStringList told;
};

TEST(TradingWindows, SwapPortsExchangesSectorsAndProducts) {
    PairedFormRig rig;
    auto [form, trading, told, keys] = std::tie(rig.form, rig.trading, rig.told, rig.keys);
    form.Port1()->setText("10");
    form.Port2()->setEditText("11");
    form.SetOptions(1, 6);  // port 1 buys Fuel Ore, port 2 Equipment
    EXPECT_EQ(trading.Settings().port1Product, 1);
    EXPECT_EQ(trading.Settings().port2Product, 3);
    form.SwapPorts();
    EXPECT_EQ(form.Port1()->text(), "11");
    EXPECT_EQ(form.Port2()->currentText(), "10");
    EXPECT_TRUE(form.Option(3)->isChecked());
    EXPECT_TRUE(form.Option(4)->isChecked());
    EXPECT_FALSE(form.Option(1)->isChecked());
    EXPECT_EQ(trading.Settings().port1Product, 3);
    EXPECT_EQ(trading.Settings().port2Product, 1);
    // A frame with nothing chosen passes nothing chosen.
    form.SetOptions(2, 0);
    form.SwapPorts();
    for (int n = 1; n <= 3; ++n) EXPECT_FALSE(form.Option(n)->isChecked()) << n;
    EXPECT_TRUE(form.Option(5)->isChecked());
    // A bad amount starts nothing, nor does a port without its product.
    form.Amount()->setText("lots");
    EXPECT_FALSE(form.Ok());
    EXPECT_EQ(told, QStringList{"The Number of Times to Pair Port must be an integer"});
    form.Amount()->setText("3");
    EXPECT_FALSE(form.Ok());
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told.back().startsWith("Please choose what each port is Buying")) << told.back().toStdString();
    EXPECT_TRUE(keys.empty());
    form.SetOptions(3, 5);
    EXPECT_TRUE(form.Ok());
    EXPECT_EQ(keys, "i");
    EXPECT_TRUE(trading.Active());
}

TEST(TradingWindows, PairedFormChoosesProductsForWhereTheShipIsEachTimeItOpens) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "morva_paired_form_test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path db = folder / "game.mdb";
    std::filesystem::copy_file(std::filesystem::path(MORVA_PROGRAM_DIR) / "MORVADataBase.mdb", db);
    {
        // 10 (class 2, BSB) and 11 (class 5, SBS) trade: port 1 buys Equipment, port 2 Organics.
        // 20 (class 7, SSS, buys nothing) and its neighbours 21 (class 1) and 22 (class 7).
        sql::Database d = sql::Database::Open(db.string());
        d.Exec("INSERT INTO Port (Sector, Type) VALUES (10, 2), (11, 5), (20, 7), (21, 1), (22, 7);"
               "INSERT INTO WarpUniverse (Sector, WarpOne, WarpTwo) VALUES (10, 11, 12), (20, 21, 22);");
    }
    PairedFormRig rig(db.string());
    auto [form, trading, told, keys, state] = std::tie(rig.form, rig.trading, rig.told, rig.keys, rig.state);

    state.currentSector = "10";
    form.ShowForMode(false);
    EXPECT_EQ(form.Port1()->text(), "10");
    EXPECT_EQ(form.Port2()->currentText(), "11");
    EXPECT_TRUE(form.Option(3)->isChecked());  // port 1 buys Equipment
    EXPECT_TRUE(form.Option(5)->isChecked());  // port 2 buys Organics
    ASSERT_TRUE(form.Ok()) << told.join("|").toStdString();
    EXPECT_EQ(trading.Settings().port1Product, 3);
    EXPECT_EQ(trading.Settings().port2Product, 2);
    trading.killpairedport();

    // Moved elsewhere: the list is the new sector's, and nothing of the last run is offered.
    state.currentSector = "20";
    form.ShowForMode(false);
    EXPECT_EQ(form.Port1()->text(), "20");
    ASSERT_EQ(form.Port2()->count(), 2);
    EXPECT_EQ(form.Port2()->itemText(0), "21");
    EXPECT_EQ(form.Port2()->currentText(), "21");
    for (int n = 1; n <= 6; ++n) EXPECT_FALSE(form.Option(n)->isChecked()) << n;
    keys.clear();
    EXPECT_FALSE(form.Ok());
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.back().startsWith("Please choose what each port is Buying")) << told.back().toStdString();
    EXPECT_TRUE(keys.empty());
    form.hide();
    std::filesystem::remove_all(folder);
}

TEST(TradingWindows, MegaJettisonTakesOnlyEnabledAmounts) {
    App();
    ProgramState state;
    UserSide user;
    std::string keys;
    MegaJettison run(state, user, [&](const std::string& k) { keys += k; });
    frmMegajettison form(run, state);
    form.Check(2)->setChecked(false);
    EXPECT_FALSE(form.Text(2)->isEnabled());
    form.Text(1)->setText("5");
    ASSERT_TRUE(form.Go());
    EXPECT_TRUE(run.Settings().products[0].enabled);
    EXPECT_EQ(run.Settings().products[0].amount, "5");
    EXPECT_FALSE(run.Settings().products[1].enabled);
    EXPECT_TRUE(run.Active());
    run.killmegajettison();
    form.DumpOnPlanet()->setChecked(true);
    EXPECT_FALSE(form.Go()) << "Dump On Planet needs a planet number";
}

}  // namespace
}  // namespace morva::trading
