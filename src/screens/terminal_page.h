#pragma once
#include <string_view>

#include "state/program.h"

namespace zeltra {

// Draws the terminal page, marks the baud rate and parity in force, empties tx_buffer and
// makes it current; the cursor waits at the typing window's first line, column 4. A typing
// window kept when the operator left the page is shown again, the cursor on the line below
// what it holds.
void build_terminal_screen(Program& p);
// Keeps the typing window's lines for the way back to the page (called on leaving it).
void keep_typing_window(Program& p);

// The marks of one list: a blank at every entry, then "X" at the open list's choice or, with
// the list closed, at the setting in force. The cursor goes back where it was.
void refresh_baud_marks(Program& p);
void refresh_parity_marks(Program& p);

// Terminal-page positions (in the parameter window) of the entries of both lists.
int baud_mark_row(int user_br);   // 4 (19200) to 10 (300); 0 outside 0-6
int parity_mark_row(ParityIndex parity);  // 12 (even) to 14 (none)
constexpr int kBaudMarkCol = 68;
constexpr int kParityMarkCol = 65;

// Writes text at the typing position in the typing window, whatever window the cursor is in
// (a list may be open); a CR or an LF each starts a new line. The typing position moves on,
// and the cursor goes back to where the operator is (see place_terminal_cursor).
void terminal_write(Program& p, std::string_view text);
// The typing position to column 4 of the next line; on the last line the window scrolls.
void terminal_new_line(Program& p);
// What came back for a sent line (its reply, or "(no reply)") where the reply goes; the next
// typed line then starts on a line of its own. `typed`, what the operator has begun typing
// meanwhile, is taken off the screen first and written again below, so that it stays whole.
void terminal_write_answer(Program& p, std::string_view answer, std::string_view typed);
// One character back: a blank there, the typing position on it.
void terminal_erase_back(Program& p);
// The cursor on the mark of the open list (the baud list first), else at the typing position.
void place_terminal_cursor(Program& p);

}  // namespace zeltra
