// The colonising form's own logic: the fuel planet follows the colonist planet until its box is
// checked, and warping both ways needs no fuel at all.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "planet_forms.h"

namespace morva::planets {
namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "planets_windows_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

TEST(ColonizeWindow, FuelPlanetMirrorsUntilCheckedAndWarpingNeedsNoFuel) {
    App();
    ProgramState state;
    UserSide user;
    Colonizer run(state, user, [](const std::string&) {});
    frmNewColonize form(run, state);
    form.Planet()->setText("101");
    EXPECT_EQ(form.FuelPlanet()->text(), "101");
    EXPECT_FALSE(form.FuelPlanet()->isEnabled());
    form.FuelCheck()->setChecked(true);
    EXPECT_TRUE(form.FuelPlanet()->isEnabled());
    form.FuelPlanet()->setText("102");
    form.Planet()->setText("103");
    EXPECT_EQ(form.FuelPlanet()->text(), "102") << "a checked box keeps its own planet";
    form.Going(3)->setChecked(true);
    form.Returning(2)->setChecked(true);
    EXPECT_FALSE(form.FuelCheck()->isChecked());
    EXPECT_FALSE(form.FuelCheck()->isEnabled());
    EXPECT_EQ(form.FuelPlanet()->text(), "103");
    EXPECT_FALSE(form.FuelAmount()->isEnabled());
    form.Going(1)->setChecked(true);
    EXPECT_TRUE(form.FuelCheck()->isEnabled());
    EXPECT_TRUE(form.FuelAmount()->isEnabled());
}

}  // namespace
}  // namespace morva::planets
