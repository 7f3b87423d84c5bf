#pragma once
#include <string_view>

#include "state/program.h"

namespace zeltra {

// Console adapter: the text operations that every page uses, over the platform's console.
inline Console& con(Program& p) { return p.platform.console(); }

// Writes text at an absolute (row, column) of the current text window in the current colour.
void write_at(Program& p, int row, int col, std::string_view text);
// The same in a colour; the text colour goes back to text_colour afterwards.
void write_at(Program& p, int row, int col, std::string_view text, int colour);
// Writes at an absolute (row, column) of the screen in a colour, whatever the text window, and
// leaves the window, the position (a pending wrap too) and the colour exactly as they were.
void write_at_absolute(Program& p, int row, int col, std::string_view text, int colour);
// Saves the text position, writes in a colour, restores text_colour and the position: for
// routines that write while the operator may be typing.
void write_at_keeping_cursor(Program& p, int row, int col, std::string_view text, int colour);

// Rows 28-30, below every page's text window: replaces the whole of absolute row `row` with
// `text` (cut to one row) in `colour`, the rest of the row blank (no text cells, so an empty
// row reads as nothing was written there). The text window, position and colours are kept.
void write_screen_row(Program& p, int row, std::string_view text, int colour);

}  // namespace zeltra
