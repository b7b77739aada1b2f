/*
 * Builds the paired-port trading dialog: the first sector, an editable list for the second, a
 * frame of three product buttons for each port, the number of round trips and the no-haggling box.
 * Each show event, and each menu call while the dialog is already open, runs Activate. Activate
 * refills the sectors from the ship's position, picks the products that the two ports' classes
 * call for and pauses a running trade. Button toggles and the haggling box write straight into the
 * trading settings. Ok validates the form, stores it and starts the pass with both ports' classes.
 */
#include "frm_paired.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "paired_form.h"
#include "text_util.h"

namespace morva::trading {

namespace {

// Builds one port's Buying frame; the three buttons are stored into buttons[0..2] and labelled
// with products 1 to 3.
QGroupBox* Frame(QRadioButton** buttons, QWidget* parent) {
    auto* box = new QGroupBox("Buying", parent);
    auto* layout = new QVBoxLayout(box);
    // Each frame is its own group: one choice per port.
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new QRadioButton(automation::ProductName(i + 1), box);
        group->addButton(buttons[i]);
        layout->addWidget(buttons[i]);
    }
    return box;
}

// Reads a sector number in 1..32767 from the trimmed text; anything else gives no value.
std::optional<int> Sector(const QString& text) {
    const auto n = text::ToWholeIn(text.trimmed().toStdString(), 1, 32767);
    return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
}

}  // namespace

frmPaired::frmPaired(PairedTrading& trading, ProgramState& state, QWidget* parent)
    : QDialog(parent), trading_(trading), state_(state) {
    setObjectName("frmPaired");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Sector Number (Current Sector)", this), 0, 0);
    grid->addWidget(new QLabel("Sector Number (Second Port)", this), 0, 1);
    port1_ = new QLineEdit(this);
    port1_->setObjectName("txtPort1");
    port2_ = new QComboBox(this);
    port2_->setObjectName("txtPort2");
    port2_->setEditable(true);
    grid->addWidget(port1_, 1, 0);
    grid->addWidget(port2_, 1, 1);
    grid->addWidget(Frame(options_, this), 2, 0);
    // The second frame's buttons fill options_[3..5], so index i stands for product i % 3 + 1, of
    // port 1 when i < 3 and of port 2 otherwise; ticking options_[4] makes port2Product 2.
    grid->addWidget(Frame(options_ + 3, this), 2, 1);
    grid->addWidget(new QLabel(" Number of Times to Pair Port", this), 3, 0);
    amount_ = new QLineEdit("100", this);
    amount_->setObjectName("txtAmount");
    grid->addWidget(amount_, 3, 1);
    noHaggle_ = new QCheckBox("Force NO Haggling", this);
    noHaggle_->setObjectName("Check1");
    grid->addWidget(noHaggle_, 4, 0);
    auto* swap = new QPushButton("Swap Ports", this);
    swap->setObjectName("Command1");
    grid->addWidget(swap, 4, 1);
    grid->addWidget(new QLabel("Hit ESC at any time to end Paired Porting", this), 5, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
    grid->addWidget(buttons, 6, 0, 1, 2);

    for (int i = 0; i < 6; ++i) {
        options_[i]->setObjectName(QString("Option%1").arg(i + 1));
        connect(options_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on) return;  // clearing a button leaves the product as it was
            (i < 3 ? trading_.Settings().port1Product : trading_.Settings().port2Product) = i % 3 + 1;
        });
    }
    connect(noHaggle_, &QCheckBox::toggled, this, [this](bool on) { trading_.Settings().forceNoHaggle = on; });
    connect(swap, &QPushButton::clicked, this, &frmPaired::SwapPorts);
    // activated fires only when the user picks a list entry, not when code refills the list.
    connect(port2_, qOverload<int>(&QComboBox::activated), this, [this](int) { SecondSectorChosen(); });
    // Typed sectors choose their products too (a change by the program keeps the buttons).
    connect(port2_->lineEdit(), &QLineEdit::textEdited, this, [this] { SecondSectorChosen(); });
    // Editing the first sector changes which pair is meant, so the products are looked up again.
    connect(port1_, &QLineEdit::textEdited, this, [this] { SecondSectorChosen(); });
    connect(ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        port2_->clear();
        trading_.Pause();
        hide();
    });
    SetOptions(0, 0);
}

// Unticks all six buttons, then ticks button first and button second, each counted 1..6; a value
// outside 1..6 leaves its frame empty, so SetOptions(2, 5) ticks the middle button of each frame.
void frmPaired::SetOptions(int first, int second) {
    for (QRadioButton* b : options_) {
        auto* group = b->group();
        // An exclusive button group refuses to untick its ticked button, so exclusivity is lifted
        // around each untick.
        if (group) group->setExclusive(false);
        b->setChecked(false);
        if (group) group->setExclusive(true);
    }
    for (int n : {first, second})
        if (n >= 1 && n <= 6) options_[n - 1]->setChecked(true);
}

void frmPaired::ShowForMode(bool multiHop) {
    // Set before showing, because Activate reads it both to keep a typed second sector and to
    // choose the title.
    trading_.MultiHopRequested() = multiHop;
    // show() on a dialog that is already visible sends no show event, so the refresh is made here.
    if (isVisible()) Activate();  // shown again where the ship is now
    show();
    raise();
    activateWindow();
}

void frmPaired::ShowPair(int sector1, int sector2, bool multiHop) {
    ShowForMode(multiHop);
    // These overwrite what Activate filled in; SecondSectorChosen then picks the products for the
    // pair that was handed over.
    port1_->setText(QString::number(sector1));
    port2_->setEditText(QString::number(sector2));
    SecondSectorChosen();
}

void frmPaired::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Activate();
}

void frmPaired::Activate() {
    // Each opening starts from where the ship is: the second-sector list is that sector's port
    // neighbours, and the products are those the two ports' classes call for. A second sector
    // typed before stays while it still goes with the first (always in multi-hop mode, where
    // it may be anywhere).
    const QString current = QString::fromStdString(state_.currentSector).trimmed();
    const QString typed = port2_->currentText().trimmed();
    port2_->clear();
    port1_->setText(current);
    if (auto sector = Sector(current))
        for (int warp : AdjacentPortSectors(state_.game.gameDatabasePath, *sector)) port2_->addItem(QString::number(warp));
    // Example: with the ship in 100 and neighbour ports 101 and 205, a typed 205 stays, a typed
    // 300 stays only in multi-hop mode, and a typed 100 never does.
    const bool keepTyped = !typed.isEmpty() && typed != current &&
                           (trading_.MultiHopRequested() || port2_->findText(typed) >= 0);
    if (keepTyped) port2_->setEditText(typed);
    SecondSectorChosen();
    trading_.Settings().forceNoHaggle = noHaggle_->isChecked();
    trading_.Pause();  // a running trade is no longer driven while the form shows
    setWindowTitle(trading_.MultiHopRequested() ? "Multi-Sector Paired Port Trading" : "Paired Port Trading");
}

void frmPaired::SecondSectorChosen() {
    const std::string& db = state_.game.gameDatabasePath;
    const auto [first, second] =
        PairProductsAt(db, port1_->text().toStdString(), port2_->currentText().toStdString());
    // Products come back as 1..3, or 0 for none; the second is shifted into the second frame,
    // while 0 stays 0 so that frame ends empty.
    SetOptions(first, second ? second + 3 : 0);
}

std::pair<int, int> frmPaired::CheckedProducts() const {
    int first = 0, second = 0;
    for (int i = 0; i < 3; ++i) {
        if (options_[i]->isChecked()) first = i + 1;
        if (options_[i + 3]->isChecked()) second = i + 1;
    }
    return {first, second};
}

void frmPaired::SwapPorts() {
    const QString a = port1_->text();
    port1_->setText(port2_->currentText());
    port2_->setEditText(a);
    // The buttons are mirrored along with the sectors: with port 1 buying 1 and port 2 buying 3,
    // SetOptions(3, 4) makes port 1 buy 3 and port 2 buy 1.
    const auto [first, second] = CheckedProducts();
    SetOptions(second, first ? first + 3 : 0);
}

bool frmPaired::Ok() {
    // The buttons, not the products of an earlier run: clearing a button leaves its product.
    const auto [first, second] = CheckedProducts();
    auto problem = CheckPairedForm(port1_->text().toStdString(), port2_->currentText().toStdString(),
                                   amount_->text().toStdString());
    // The product check runs only after the sector and amount check passes, so only one message is
    // shown at a time.
    if (!problem) problem = CheckPairedProducts(first, second);
    if (problem) {
        const QString title = QString::fromStdString(problem->title), text = QString::fromStdString(problem->text);
        if (attention) attention(title, text);
        else QMessageBox::information(this, title, text);
        // Focus 1 or 2 puts the cursor in the sector field the message is about.
        if (problem->focus == 1) port1_->setFocus();
        if (problem->focus == 2) port2_->setFocus();
        return false;
    }
    PairedSettings& s = trading_.Settings();
    s.port1Product = first;
    s.port2Product = second;
    s.port1 = port1_->text().trimmed().toStdString();
    s.port2 = port2_->currentText().trimmed().toStdString();
    s.amount = amount_->text().trimmed().toStdString();
    const std::string& db = state_.game.gameDatabasePath;
    trading_.Start(PortClass(db, *Sector(port1_->text())), PortClass(db, *Sector(port2_->currentText())));
    hide();
    return true;
}

}  // namespace morva::trading
