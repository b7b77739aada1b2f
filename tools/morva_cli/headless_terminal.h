// A terminal screen without a window for morva-cli's sessions: the game's text is interpreted
// (ANSI sequences, cursor moves) so a script can read the screen as in the program's terminal.
#pragma once

#include <string>
#include <utility>

#include "session/session_ports.h"

struct VTerm;
struct VTermScreen;

namespace morva::cli {

class HeadlessTerminal : public TerminalPort {
public:
    HeadlessTerminal(int rows = 24, int columns = 80);
    ~HeadlessTerminal() override;
    HeadlessTerminal(const HeadlessTerminal&) = delete;
    HeadlessTerminal& operator=(const HeadlessTerminal&) = delete;

    void Disp(const std::string& bytes) override;
    int Columns() const override { return columns_; }
    int Rows() const override { return rows_; }
    void SetEmulation(int) override {}

    // Every row at full width followed by a CR; code page 437 bytes as received.
    std::string ScreenText() const;
    void Clear();
    // The cursor, counted from 0: column, row.
    std::pair<int, int> Cursor() const;

private:
    int rows_, columns_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
};

}  // namespace morva::cli
