// The windows of navigation and analysis and what they share: the path arrays, the program
// state and the way to open another window. Wiring in the main window:
//   auto* analysis = new AnalysisWindows(&main, main.State(), main, open);
//   main.SetOpener(key, [analysis, key](int arg) { analysis->Open(key, arg); }) for every Keys() entry
//   main.emptyPathArrays = [analysis] { analysis->Arrays().Empty(); };
//   main.Engine().Hooks().computePairs = [analysis] { analysis->ComputePairs(); };
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "path_search.h"
#include "program_state.h"
#include "user_side.h"

class QWidget;

namespace morva {

class frmPairedList;
class frmdeadend;
class frmBubbleFinder;
class frmHops;
class frmLineList;
class frmMaxedOut;
class frmSideBySide;
class frmSectorInfo;

class AnalysisWindows : public QObject {
    Q_OBJECT
public:
    using Open = std::function<void(const QString& key, int arg)>;
    // The key of the "Move To Sector" dialog that the move-to action opens.
    static constexpr const char* kMoveToSector = "moveToSector";

    AnalysisWindows(QWidget* parent, ProgramState& state, UserSide& user, Open open);
    // The menu keys these windows answer.
    static QStringList Keys();
    void OpenWindow(const QString& key, int arg);

    // After a CIM load or a TWX import: the four result files, with the progress window's bar.
    void ComputePairs();
    // The sector information window for a tree map node, in its reduced layout.
    void ShowSectorInfo(const QString& sector);
    // The database changed under the open lists (teammates' sightings arrived): the port and
    // sector lists that are shown read it again.
    void RefreshOpenLists();
    // Teammates' sightings of these sectors arrived: the shown lists replace only their lines
    // (many sectors at once cost less read whole).
    void TakeSightings(const std::vector<int>& sectors);
    // Move-to action: the sector goes to moveTargetSector and the dialog opens.
    void MoveTo(const QString& sector);
    // "Move" of the Move To Sector dialog: every open list window goes, as its list is stale once
    // the ship moves. Hidden, not destroyed: a search that lets events run keeps its window.
    void CloseLists();

    analysis::PathArrays& Arrays() { return arrays_; }
    ProgramState& State() { return state_; }
    UserSide& User() { return user_; }
    std::string GameDb() const { return state_.game.gameDatabasePath; }
    // Rebuilds a stale warp array (with the progress window) and computes the view's distances.
    void PrepareDistances();

    frmPairedList* PairedWindow(bool evil);
    // A pair of the paired-port or evil-pair list handed to the paired-trading form.
    std::function<void(int sector1, int sector2)> tradePair;
    frmdeadend* DeadEndWindow();
    frmBubbleFinder* BubbleWindow();

private:
    void ShowPairList(bool evil);
    // One of the three line lists (class 0, under construction, a port class) reads its lines.
    void FillLineList(frmLineList* w);
    QWidget* parent_;
    ProgramState& state_;
    UserSide& user_;
    Open open_;
    analysis::PathArrays arrays_;
    QPointer<frmPairedList> paired_, evil_;
    QPointer<frmdeadend> deadEnds_;
    QPointer<frmBubbleFinder> bubbles_;
    QPointer<frmHops> hops_;
    QPointer<frmLineList> portClass_, building_, class0_;
    QPointer<frmMaxedOut> maxed_;
    QPointer<frmSideBySide> planets_, fighters_;
    QPointer<frmSectorInfo> sectorInfo_;
    int portClassShown_ = 0;
};

}  // namespace morva
