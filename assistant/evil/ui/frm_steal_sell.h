// "Sell Steal Move" (frmSSM) and "Sell Steal Transport (SST)" (frmSST): they collect the
// settings, check them with the automations' messages and start the runs.
#pragma once

#include <QDialog>
#include <functional>

#include "evil_hooks.h"

class QLineEdit;
class QRadioButton;

namespace morva {

// Message boxes (title, text); tests replace it. Empty: a QMessageBox.
using FormMessage = std::function<void(const QString& title, const QString& text)>;

class frmSSM : public QDialog {
    Q_OBJECT
public:
    frmSSM(evil::StealSellMove& ssm, QWidget* parent);
    FormMessage showMessage;
    QLineEdit *txtPort1, *txtPort2, *txtHolds, *txtAmount;
    // "OK": the checks, then the run starts and the form hides.
    void Ok();

private:
    evil::StealSellMove& ssm_;
};

class frmSST : public QDialog {
    Q_OBJECT
public:
    frmSST(evil::StealSellTransport& sst, QWidget* parent);
    FormMessage showMessage;
    QLineEdit* txtship[8];
    QLineEdit* txtpass[8];
    QLineEdit *txtAmount, *txtexp;
    QRadioButton* product[3];
    void Go();

protected:
    void showEvent(QShowEvent* event) override;

private:
    evil::StealSellTransport& sst_;
};

}  // namespace morva
