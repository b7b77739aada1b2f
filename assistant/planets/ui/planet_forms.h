// The planet automations' forms: they collect the settings, check them with the automations'
// messages and start the run; Cancel hides them.
#pragma once

#include <QDialog>

#include "buy_dump.h"
#include "colonizer.h"
#include "planet_shields.h"
#include "resource_mover.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace morva::planets {

class frmNewColonize : public QDialog {
    Q_OBJECT
public:
    frmNewColonize(Colonizer& run, ProgramState& state, QWidget* parent = nullptr);
    QLineEdit* Home() const { return home_; }
    QLineEdit* Planet() const { return planet_; }
    QLineEdit* FuelPlanet() const { return fuelPlanet_; }
    QLineEdit* FuelAmount() const { return fuelAmount_; }
    QCheckBox* FuelCheck() const { return fuelCheck_; }
    QRadioButton* Going(int method) const { return going_[method - 1]; }
    QRadioButton* Returning(int method) const { return returning_[method - 1]; }
    // "Start": false when the run did not start (its message shown).
    bool StartRun();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void MethodsChanged();
    void FuelChecked(bool on);

    Colonizer& run_;
    ProgramState& state_;
    QLineEdit* home_;
    QLineEdit* times_;
    QLineEdit* planet_;
    QCheckBox* fuelCheck_;
    QLineEdit* fuelPlanet_;
    QLineEdit* jump_;
    QLineEdit* fuelAmount_;
    QComboBox* buffer_;
    QRadioButton* going_[3];
    QRadioButton* returning_[2];
    QRadioButton* product_[3];
};

// The four movers: same sector or multi-sector, resources or colonists.
class frmMover : public QDialog {
    Q_OBJECT
public:
    frmMover(ResourceMover& run, bool colonists, bool multi, QWidget* parent = nullptr);
    bool Go();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ResourceMover& run_;
    bool colonists_;
    bool multi_;
    QLineEdit* from_;
    QLineEdit* to_;
    QLineEdit* fromSector_ = nullptr;
    QLineEdit* toSector_ = nullptr;
    QLineEdit* times_;
    QRadioButton* fromGroup_[3];
    QRadioButton* toGroup_[3] = {nullptr, nullptr, nullptr};
};

// The boxes the buy/dump and shields forms share: where the port is, the times, the planet.
struct PortCycleBoxes {
    QRadioButton* current = nullptr;
    QRadioButton* other = nullptr;
    QLineEdit* portSector = nullptr;
    QLineEdit* times = nullptr;
    QLineEdit* planetSector = nullptr;
    QLineEdit* planet = nullptr;
    // Both sector boxes are open only with the port in another sector.
    void PlaceChanged();
    void Read(PortCycleSettings& s) const;
};

class frmBuyDump : public QDialog {
    Q_OBJECT
public:
    frmBuyDump(BuyDump& run, QWidget* parent = nullptr);
    bool Ok();

private:
    BuyDump& run_;
    PortCycleBoxes place_;
    QRadioButton* product_[3];
    QComboBox* haggle_;
    QComboBox* overpay_;
};

class frmBuyShields : public QDialog {
    Q_OBJECT
public:
    frmBuyShields(PlanetShields& run, QWidget* parent = nullptr);
    bool Ok();

private:
    PlanetShields& run_;
    PortCycleBoxes place_;
    QLineEdit* shields_;
};

}  // namespace morva::planets
