// The repair utility's work, without a window: compacts and checks the registry GameData.mdb of a
// folder and every registered game's MORVADataBase.mdb, in the registry's row order.
//
// Per database F with its compaction copy C beside it:
//   1. check F (SQLite's integrity check); a file that fails is damaged: it is listed and left
//      byte for byte as it was, nothing is written into it and nothing replaces it;
//   2. fold a write-ahead log into F and write the compacted copy C (VACUUM INTO);
//   3. check C completely and flush it to disk;
//   4. rename C over F (atomic), flush the folder, and check F again.
// A crash at any point leaves either the old F or the complete new one; at worst a C beside it,
// which the next run deletes before compacting.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace calvex {

enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

// The utility's windows: message boxes and the progress window.
class RepairUi {
public:
    virtual ~RepairUi() = default;
    // Shows a message; "\r" breaks a line. A Yes/No question has No preselected.
    virtual Answer Show(const std::string& title, const std::string& text, Buttons buttons) = 0;
    virtual void ShowProgress(const std::string& title, int maximum) = 0;
    virtual void SetProgress(int value) = 0;
    // The line above the bar: the database being worked on.
    virtual void SetProgressText(const std::string& /*text*/) {}
    virtual void CloseProgress() = 0;
    // Lets pending window events run.
    virtual void ProcessEvents() = 0;
};

struct RepairReport {
    bool started = false;  // the player answered Yes
    bool failed = false;   // a step failed and ended the run (reported to the player)
    std::vector<std::string> repaired;
    std::vector<std::string> notFound;
    std::vector<std::string> damaged;
};

// Runs the whole utility on folder (the current directory when the program starts).
RepairReport RunRepair(const std::filesystem::path& folder, RepairUi& ui);

// The final message for the lists, as the player sees it.
std::string FinalMessage(const RepairReport& report);

}  // namespace calvex
