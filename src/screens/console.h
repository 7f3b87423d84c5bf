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
// Saves the text position, writes in a colour, restores text_colour and the position: for
// routines that write while the operator may be typing.
void write_at_keeping_cursor(Program& p, int row, int col, std::string_view text, int colour);

}  // namespace zeltra
