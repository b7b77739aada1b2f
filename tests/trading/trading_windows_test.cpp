// The trading windows' own logic: the option buttons and the products, "Swap Ports", the
// preselection of mega jettison's products.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "frm_megajettison.h"
#include "frm_paired.h"

namespace morva::trading {
namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "trading_windows_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

TEST(TradingWindows, SwapPortsExchangesSectorsAndProducts) {
    App();
    ProgramState state;
    UserSide user;
    std::string keys;
    PairedTrading trading(state, user, [&](const std::string& k) { keys += k; });
    frmPaired form(trading, state);
    QStringList told;
    form.attention = [&](const QString&, const QString& text) { told << text; };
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
    // A bad amount starts nothing.
    form.Amount()->setText("lots");
    EXPECT_FALSE(form.Ok());
    EXPECT_EQ(told, QStringList{"The Number of Times to Pair Port must be an integer"});
    EXPECT_TRUE(keys.empty());
    form.Amount()->setText("3");
    EXPECT_TRUE(form.Ok());
    EXPECT_EQ(keys, "i");
    EXPECT_TRUE(trading.Active());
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
