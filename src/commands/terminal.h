#pragma once
#include "state/program.h"

namespace zeltra {

// Terminal page (screen 4) keys.
// A character typed: upper-cased, shown and added to the line; refused when the line is full.
void terminal_enter_character(Program& p, int code);
// Backspace: the last typed character off the line and the screen.
void terminal_erase(Program& p);
// Enter: the open list's choice, else the typed line.
void terminal_enter(Program& p);
// Alt-B, Alt-P: open a list with its mark on the setting in force.
void open_baud_list(Program& p);
void open_parity_list(Program& p);
// Esc: closes the open lists without sending anything; the marks show the settings in force.
void close_terminal_lists(Program& p);
// Up (-1) or Down (+1): the open list's mark to the previous or next entry, wrapping round.
void move_list_mark(Program& p, int direction);
// Alt-0 to Alt-9 (their scan code): the slot's text onto the line; sent when it holds "^M".
void play_macro(Program& p, int scan_code);

// Sends terminal_line as typed, with a carriage return, as one frame that is outstanding
// until its reply or its time-out. False, and nothing sent, while another command is
// outstanding: the line stays as it is.
bool send_terminal_line(Program& p);

// The line starts afresh (going to the terminal page, after a send).
void clear_terminal_line(Program& p);

}  // namespace zeltra
