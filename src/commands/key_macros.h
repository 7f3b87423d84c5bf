#pragma once
#include <array>
#include <string>
#include <string_view>

#include "state/program.h"

namespace zeltra {

constexpr const char* kKeyFile = "zeltra.key";

// Start-up: reads "zeltra.key", or creates it with ten "none" macros when there is none. A
// file that exists but cannot be read, or one that cannot be created, ends the program.
void load_key_macros(Program& p);
// Alt-S: writes the ten macros (replacing the file atomically) and says "Changes Saved".
void save_key_macros(Program& p);

// The file's ten lines for these macros.
std::string key_file_text(const char (&macros)[kMacroCount][kMacroSize]);
// One line of the file: the text between its first double quote and the next (to the line's
// end without a closing one), cut to a macro's 19 characters; empty without a quote.
std::string macro_of_key_line(std::string_view line);

// Key page (screen 6) keys.
void previous_macro_row(Program& p);  // Up, wrapping from the first row to the last
void next_macro_row(Program& p);      // Down, wrapping from the last row to the first
void macro_position_left(Program& p);
void macro_position_right(Program& p);
void macro_enter_character(Program& p, int code);
void macro_erase(Program& p);
// Enter: the line up to its first blank becomes the row's macro (memory only), and the next
// row is selected, as Down does.
void store_macro_line(Program& p);
// Alt-C: every macro "none", saved, the page drawn again.
void clear_all_macros(Program& p);

}  // namespace zeltra
