#pragma once
#include "state/program.h"

namespace zeltra {

// Draws the key-definition page with the ten macros and makes it current: the first macro's
// row is selected, its text is the working line, the cursor at its first position.
void build_key_screen(Program& p);

// Rewrites a macro's row (its text, then blanks to the row's end) without moving the cursor.
void draw_macro_row(Program& p, int slot);
// "Changes Saved" on the message line, or blanks over it.
void show_changes_saved(Program& p, bool saved);
// The cursor at the selected row and the line position (edit_pos).
void place_key_cursor(Program& p);

// Window positions of the key page: macro rows 5 to 14, the line position 1 at column 57.
constexpr int kFirstMacroRow = 5;
constexpr int kLastMacroRow = 14;
constexpr int kMacroCol = 57;

}  // namespace zeltra
