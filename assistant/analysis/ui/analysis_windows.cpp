/*
 * Opens and refreshes the assistant's analysis windows and owns the path arrays they share.
 * OpenWindow maps a key from Keys to a window, creating it on first use and holding it in a
 * QPointer so that a deleted window is recreated on the next open. The paired and evil lists first
 * generate their result files when any is missing, showing progress through UserSide.
 * RefreshOpenLists and TakeSightings update only visible windows.
 */
#include "analysis_windows.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QDir>

#include "lists.h"
#include "pair_windows.h"
#include "pairs.h"
#include "list_windows.h"
#include "search_windows.h"

namespace morva {

namespace {

// Raising and activating brings an already open window to the front as well as showing a hidden
// one.
template <typename T>
void ShowWindow(T* w) {
    w->show();
    w->raise();
    w->activateWindow();
}

// True as soon as one requested kind's file is absent from the folder.
bool AnyMissing(const std::string& folder, std::initializer_list<analysis::PairKind> kinds) {
    for (auto kind : kinds)
        if (!QFileInfo::exists(QDir(QString::fromStdString(folder)).filePath(analysis::PairFileName(kind))))
            return true;
    return false;
}

}  // namespace

AnalysisWindows::AnalysisWindows(QWidget* parent, ProgramState& state, UserSide& user, Open open)
    : QObject(parent), parent_(parent), state_(state), user_(user), open_(std::move(open)) {}

QStringList AnalysisWindows::Keys() {
    return {"pairedPortList", "evilPairList",   "frmDeadEnds",  "frmBubbles",        "frmHops",
            "knownPlanets",   "knownFighters",  "sectorInformation", "maxedPorts", "portsUnderConstruction",
            "class0Ports",    "portTypeList"};
}

// The target is stored in shared state before open_ runs, so it is already set when the
// move-to-sector window is requested.
void AnalysisWindows::MoveTo(const QString& sector) {
    state_.moveTargetSector = sector.toStdString();
    if (open_) open_(kMoveToSector, 0);
}

// The rebuild callback sets the label and title only when the window is turned on, and shows or
// hides it on each call. events keeps the interface responsive during the load.
void AnalysisWindows::PrepareDistances() {
    arrays_.PrepareForView(
        GameDb(), state_.game.universeSize, state_.currentSector,
        [this](bool on) {
            if (on) {
                user_.SetProgressBarVisible(false);
                user_.SetProgressLabel("Building Shortest Path List. One Moment...");
                user_.SetProgressTitle("Paired Ports");
            }
            user_.ShowProgress(on);
        },
        [this] { user_.ProcessEvents(); });
}

// Writes all four result files. The title changes to "CIM Progress" when 78 arrives, that is after
// the first paired file is written, and every progress value also pumps events.
// PopulatePairedPorts may rewrite state_.currentSector to "1".
void AnalysisWindows::ComputePairs() {
    const std::string& folder = state_.game.gameFolder;
    if (folder.empty() || GameDb().empty()) return;
    auto bar = [this](int value) {
        if (value == 78) user_.SetProgressTitle("CIM Progress");
        user_.SetProgressValue(value);
        user_.ProcessEvents();
    };
    auto events = [this] { user_.ProcessEvents(); };
    analysis::PopulatePairedPorts(GameDb(), folder, state_.game.universeSize, state_.currentSector, arrays_, bar,
                                  events);
    analysis::PopulateEvilPairs(GameDb(), folder, bar, events);
}

// One window per flag, created on first use. The reference to the QPointer makes the assignment
// store into the member itself.
frmPairedList* AnalysisWindows::PairedWindow(bool evil) {
    QPointer<frmPairedList>& w = evil ? evil_ : paired_;
    if (!w) w = new frmPairedList(*this, evil, parent_);
    return w;
}

frmdeadend* AnalysisWindows::DeadEndWindow() {
    if (!deadEnds_) deadEnds_ = new frmdeadend(*this, parent_);
    return deadEnds_;
}

frmBubbleFinder* AnalysisWindows::BubbleWindow() {
    if (!bubbles_) bubbles_ = new frmBubbleFinder(*this, parent_);
    return bubbles_;
}

// Regenerates all four files whenever any file of the requested group is missing, because
// ComputePairs writes both groups. With no folder it only opens the window.
void AnalysisWindows::ShowPairList(bool evil) {
    const std::string& folder = state_.game.gameFolder;
    const bool missing =
        evil ? AnyMissing(folder, {analysis::PairKind::Evil})
             : AnyMissing(folder, {analysis::PairKind::EquipmentOrganic, analysis::PairKind::FuelEquipment,
                                   analysis::PairKind::FuelOrganic});
    if (missing && !folder.empty()) {
        user_.SetProgressBarVisible(false);
        user_.SetProgressLabel(evil ? "Creating Evil Paired Ports Now..." : "Creating Paired Ports Now...");
        user_.ShowProgress(true);
        user_.ProcessEvents();
        ComputePairs();
        user_.ShowProgress(false);
    }
    frmPairedList* w = PairedWindow(evil);
    w->Start();
    ShowWindow(w);
}

// Windows are hidden, not deleted, so reopening reuses them; null pointers for windows never
// opened or already deleted are skipped.
void AnalysisWindows::CloseLists() {
    const QList<QWidget*> lists = {paired_, evil_, deadEnds_, bubbles_, hops_, portClass_, building_,
                                   class0_, maxed_, planets_, fighters_, sectorInfo_};
    for (QWidget* w : lists)
        if (w && w->isVisible()) w->hide();
}

void AnalysisWindows::ShowSectorInfo(const QString& sector) {
    if (!sectorInfo_) sectorInfo_ = new frmSectorInfo(*this, parent_);
    sectorInfo_->ShowReduced(sector);
    ShowWindow(sectorInfo_.data());
}

void AnalysisWindows::RefreshOpenLists() {
    auto shown = [](QWidget* w) { return w && w->isVisible(); };
    if (shown(maxed_)) maxed_->UpdatePortList();
    if (shown(planets_)) planets_->Fill();
    if (shown(fighters_)) fighters_->Fill();
    for (frmLineList* w : {class0_.data(), building_.data(), portClass_.data()})
        if (shown(w)) FillLineList(w);
}

// More than 1000 sectors falls back to a full refresh of the visible lists. Fewer sectors update
// each visible list for those sectors only, and the port class list replaces just their rows with
// entries queried for them.
void AnalysisWindows::TakeSightings(const std::vector<int>& sectors) {
    constexpr std::size_t kFew = 1000;
    if (sectors.size() > kFew) {
        RefreshOpenLists();
        return;
    }
    auto shown = [](QWidget* w) { return w && w->isVisible(); };
    if (shown(maxed_)) maxed_->TakeSightings(sectors);
    if (shown(planets_)) planets_->TakeSightings(sectors);
    if (shown(fighters_)) fighters_->TakeSightings(sectors);
    if (shown(portClass_))
        portClass_->Rows().Replace(sectors, analysis::PortClassEntries(GameDb(), portClassShown_, &sectors),
                                   portClass_->List());
    // A handful of lines each, whose rows do not follow the sectors.
    for (frmLineList* w : {class0_.data(), building_.data()})
        if (shown(w)) FillLineList(w);
}

// Dispatches on which member the window is. Any window other than class0_ and portClass_ is filled
// as the under-construction list.
void AnalysisWindows::FillLineList(frmLineList* w) {
    if (w == class0_)
        w->Fill("Class 0 Ports", {}, analysis::Class0Lines(GameDb()));
    else if (w == portClass_)
        w->Fill(QString::fromStdString(analysis::PortClassCaption(portClassShown_)), analysis::kPortClassHeading,
                analysis::PortClassEntries(GameDb(), portClassShown_));
    else
        w->Fill("Ports Under Construction", {}, analysis::BuildingPortLines(GameDb()));
}

// arg is read only by the dead-end window, where 1 shows dead ends and any other value resets it,
// and by the port type list, where it selects the class shown. Unknown keys do nothing.
void AnalysisWindows::OpenWindow(const QString& key, int arg) {
    if (key == "pairedPortList" || key == "evilPairList") {
        ShowPairList(key == "evilPairList");
    } else if (key == "frmDeadEnds") {
        frmdeadend* w = DeadEndWindow();
        ShowWindow(w);
        if (arg == 1) {
            w->ShowDeadEnds();
        } else {
            w->Reset();
        }
    } else if (key == "frmBubbles") {
        frmBubbleFinder* w = BubbleWindow();
        w->Reset();
        ShowWindow(w);
    } else if (key == "frmHops") {
        if (!hops_) hops_ = new frmHops(*this, parent_);
        ShowWindow(hops_.data());
        hops_->Box()->setFocus();
    } else if (key == "knownPlanets" || key == "knownFighters") {
        const bool fighters = key == "knownFighters";
        QPointer<frmSideBySide>& w = fighters ? fighters_ : planets_;
        if (!w) w = new frmSideBySide(*this, fighters, parent_);
        // The window is shown only when Fill returns true; it is still created beforehand.
        if (w->Fill()) ShowWindow(w.data());
    } else if (key == "sectorInformation") {
        if (!sectorInfo_) sectorInfo_ = new frmSectorInfo(*this, parent_);
        ShowWindow(sectorInfo_.data());
        sectorInfo_->Reset();
    } else if (key == "maxedPorts") {
        if (!maxed_) maxed_ = new frmMaxedOut(*this, parent_);
        maxed_->UpdatePortList();
        ShowWindow(maxed_.data());
    } else if (key == "portsUnderConstruction" || key == "class0Ports" || key == "portTypeList") {
        QPointer<frmLineList>& w = key == "class0Ports" ? class0_ : key == "portTypeList" ? portClass_ : building_;
        if (!w) w = new frmLineList(*this, parent_);
        // portClassShown_ is set before FillLineList, which reads it for the caption and the
        // entries.
        if (key == "portTypeList") portClassShown_ = arg;
        FillLineList(w);
        ShowWindow(w.data());
    }
}

}  // namespace morva
