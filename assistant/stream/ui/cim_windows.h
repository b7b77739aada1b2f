// The CIM download's two dialogs and their wiring to the stream engine:
//   frmWhenCIM "Analyze CIM": "Do you wish to analyze CIM now or later, when offline?", options
//     "Now" (selected on opening) and "Offline", button "Ok".
//   frmChoices "CIM Choices": "Show Paired Ports", "Show Evil Pairs", "Show Dead Ends" (cleared
//     on opening), "OK" opens the checked lists in that order, "Cancel" closes.
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QRadioButton;

namespace morva {

class StreamEngine;

class frmWhenCIM : public QDialog {
    Q_OBJECT
public:
    explicit frmWhenCIM(QWidget* parent = nullptr);
    // Called with true for "Now", false for "Offline", after the dialog closed.
    std::function<void(bool now)> chosen;
    QRadioButton* NowOption() const { return now_; }
    QRadioButton* OfflineOption() const { return offline_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QRadioButton* now_ = nullptr;
    QRadioButton* offline_ = nullptr;
};

class frmChoices : public QDialog {
    Q_OBJECT
public:
    // Window keys of the lists it opens, and the argument that tells the dead-end finder that
    // it was opened from here.
    static constexpr const char* kPairedPorts = "pairedPortList";
    static constexpr const char* kEvilPairs = "evilPairList";
    static constexpr const char* kDeadEnds = "frmDeadEnds";
    static constexpr int kFromCimChoices = 1;

    explicit frmChoices(QWidget* parent = nullptr);
    // Opens another window by its key.
    std::function<void(const QString& key, int arg)> open;
    // Whether a list window exists yet; a box for a missing one is shown disabled.
    std::function<bool(const QString& key)> available;
    QCheckBox* PairedPorts() const { return paired_; }
    QCheckBox* EvilPairs() const { return evil_; }
    QCheckBox* DeadEnds() const { return deadEnds_; }
    // Run when the window closes (OK, Cancel or its close button).
    std::function<void()> closed;
    // The caption: what the load stored, then the question.
    void SetSummary(const QString& summary);
    QString Caption() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Ok();
    QLabel* caption_ = nullptr;
    QCheckBox* paired_ = nullptr;
    QCheckBox* evil_ = nullptr;
    QCheckBox* deadEnds_ = nullptr;
};

// Both dialogs, owned by the main window. Wiring in the main window:
//   auto* cim = new CimWindows(&main, main.Engine(), open);
//   main.analyzeCim = [cim] { cim->ShowAnalyzeCim(); };
//   main.SetOpener("cimChoices", [cim](int) { cim->ShowChoices(); });
class CimWindows : public QObject {
    Q_OBJECT
public:
    CimWindows(QWidget* parent, StreamEngine& engine, std::function<void(const QString&, int)> open);
    void ShowAnalyzeCim();
    void ShowChoices();
    frmWhenCIM* WhenCim() const { return when_; }
    frmChoices* Choices() const { return choices_; }

private:
    StreamEngine& engine_;
    frmWhenCIM* when_ = nullptr;
    frmChoices* choices_ = nullptr;
};

}  // namespace morva
