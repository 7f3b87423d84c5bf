/*
 * Draws the key-definition page and keeps its macro rows, save message and cursor in step with the
 * terminal state. build_key_screen places the fixed texts in the window that draw_title sets, then
 * narrows the window for the macro rows. From then on rows and columns count from that window, so
 * the other functions here need it still in place. The selected row is in key_row and the line
 * position in edit_pos, and place_key_cursor works out the cursor from these two.
 */
#include "screens/key_page.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "screens/bottom_rows.h"
#include "screens/console.h"
#include "screens/furniture.h"

namespace zeltra {

namespace {

// The text window of the page below its titles: rows 4-23, columns 2-79.
constexpr TextWindow kKeyWindow{4, 2, 23, 79};

// build_key_screen counts to 12 when it draws these, so adding or removing a line means changing
// that count too.
constexpr const char* kInstructions[] = {
    "Use the Up/Down Arrows to",     "select the desired key.",      "Type in the desired string",
    "exactly as you want it to",     "be transmitted; end it with",  "^ and M to send it at once.",
    "Enter keeps it and goes on",    "to the next key; <ALT>S saves",  "                            ",
    "NOTE: You must SAVE in order",  "for changes to be stored for",  "use during future sessions!",
};

}  // namespace

void build_key_screen(Program& p) {
  Console& c = con(p);
  const Colours& colours = p.core.colours;
  const int w = p.screens.width;
  const int h = p.screens.height;
  c.set_draw_colour(colours.frame_colour);
  c.rectangle(true, 0, 33, w - 1, h - 88);
  c.set_draw_colour(colours.back_colour);
  // Has to follow the frame_colour fill: it clears the inside and leaves a border 8 wide, which
  // the outline on the next line splits in two.
  c.rectangle(true, 8, 41, w - 9, h - 96);
  c.rectangle(false, 4, 37, w - 5, h - 92);
  c.set_draw_colour(colours.frame_colour);
  c.rectangle(true, 280, 41, 284, 5 * h / 8 + 30);
  c.rectangle(true, 8, 5 * h / 8 + 30, w - 9, 5 * h / 8 + 34);
  c.set_text_colour(colours.text_colour);

  draw_title(p, "REDUNDANT CONFIGURATION - TERMINAL MODE", 20,
             "SINGLE TRX-4400 CONFIGURATION - TERMINAL MODE", 18);
  write_at(p, 2, 24, "KEY DEFINITION / MACROS SCREEN");
  write_at(p, 6, 41, "Available Keys     Definition");
  for (int i = 0; i < kMacroCount; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "<Alt>%i   --", i);
    write_at(p, 8 + i, 44, line);
  }
  write_at(p, 23, 4, "<Alt>S - Save Key Definition,  <Alt>C - Clear All,  <Alt>X - Exit Screen");
  write_at(p, 5, 9, "User Instructions");
  for (int i = 0; i < 12; ++i) write_at(p, 7 + i, 5, kInstructions[i]);
  // Window row 5 is now screen row 4 + 5 - 1 = 8, level with the <Alt>0 label drawn above, and
  // window column 57 is screen column 58.
  c.set_text_window(kKeyWindow.top, kKeyWindow.left, kKeyWindow.bottom, kKeyWindow.right);
  for (int slot = 0; slot < kMacroCount; ++slot) draw_macro_row(p, slot);

  TerminalState& t = p.commands.terminal;
  t.key_row = kFirstMacroRow;
  p.screens.edit_pos = 1;
  // Editing starts on a copy of the first macro, matching key_row and edit_pos set above.
  std::memcpy(t.terminal_line, t.key_macros[0], kMacroSize);
  t.terminal_ptr = 0;
  place_key_cursor(p);
  p.screens.current_screen = Screen::Keys;
  draw_bottom_rows(p);
}

void draw_macro_row(Program& p, int slot) {
  if (slot < 0 || slot >= kMacroCount) return;
  std::string row(macro_text(p.commands.terminal, slot));
  // Padding to the full width wipes the tail of a longer text drawn there before.
  row.resize(kMacroSize - 1, ' ');
  Console& c = con(p);
  const TextPos saved = c.get_text_position();
  write_at(p, kFirstMacroRow + slot, kMacroCol, row);
  c.set_text_position(saved.row, saved.col);
}

// The blanks are as long as the text, so they cover it completely.
void show_changes_saved(Program& p, bool saved) {
  write_at_keeping_cursor(p, 16, 50, saved ? "Changes Saved" : "             ",
                          p.core.colours.text_colour);
}

void place_key_cursor(Program& p) {
  // edit_pos counts from 1, so position 1 is kMacroCol itself.
  con(p).set_text_position(p.commands.terminal.key_row, kMacroCol - 1 + p.screens.edit_pos);
}

}  // namespace zeltra
