/*
 * Keeps an offscreen terminal screen with libvterm: Disp feeds the game's raw bytes to the parser,
 * ScreenText reads the screen back cell by cell, Cursor gives the cursor position and Clear blanks
 * the screen. The screen and state are obtained from the VTerm, so freeing it in the destructor
 * frees all of them.
 */
#include "headless_terminal.h"

extern "C" {
#include <vterm.h>
}

namespace morva::cli {

HeadlessTerminal::HeadlessTerminal(int rows, int columns) : rows_(rows), columns_(columns) {
    vt_ = vterm_new(rows_, columns_);
    // The game's bytes are code page 437, one cell each.
    vterm_set_utf8(vt_, 0);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
}

HeadlessTerminal::~HeadlessTerminal() { vterm_free(vt_); }

void HeadlessTerminal::Disp(const std::string& bytes) {
    if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
}

std::string HeadlessTerminal::ScreenText() const {
    std::string text;
    // Each row needs room for its columns plus the '\r' that ends it.
    text.reserve(static_cast<std::size_t>((columns_ + 1) * rows_));
    for (int row = 0; row < rows_; ++row) {
        for (int col = 0; col < columns_; ++col) {
            VTermScreenCell cell{};
            const VTermPos pos{row, col};
            vterm_screen_get_cell(screen_, pos, &cell);
            const uint32_t ch = cell.chars[0];
            // Empty cells read as spaces and code points above 255 as '?'.
            text += ch == 0 ? ' ' : ch < 256 ? static_cast<char>(ch) : '?';
        }
        text += '\r';
    }
    return text;
}

std::pair<int, int> HeadlessTerminal::Cursor() const {
    VTermPos pos{0, 0};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    // Returned as (column, row), the reverse of VTermPos's field order.
    return {pos.col, pos.row};
}

void HeadlessTerminal::Clear() { vterm_screen_reset(screen_, 1); }

}  // namespace morva::cli
