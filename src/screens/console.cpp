/*
 * Places text at a given row and column, in variants that differ in what they put back. The
 * coloured write_at resets only the colour, the cursor-keeping form also the position, and the two
 * that change the text window restore the whole text state.
 */
#include "screens/console.h"

namespace zeltra {

void write_at(Program& p, int row, int col, std::string_view text) {
  Console& c = con(p);
  c.set_text_position(row, col);
  c.write_text(text);
}

void write_at(Program& p, int row, int col, std::string_view text, int colour) {
  Console& c = con(p);
  c.set_text_colour(colour);
  write_at(p, row, col, text);
  c.set_text_colour(p.core.colours.text_colour);
}

void write_at_absolute(Program& p, int row, int col, std::string_view text, int colour) {
  Console& c = con(p);
  const TextState saved = c.text_state();
  c.set_text_window(1, 1, Console::kRows, Console::kCols);
  c.set_text_colour(colour);
  c.set_text_position(row, col);
  c.write_text(text);
  c.restore_text_state(saved);
}

void write_at_keeping_cursor(Program& p, int row, int col, std::string_view text, int colour) {
  Console& c = con(p);
  const TextPos saved = c.get_text_position();
  write_at(p, row, col, text, colour);
  c.set_text_position(saved.row, saved.col);
}

void write_screen_row(Program& p, int row, std::string_view text, int colour) {
  Console& c = con(p);
  // Kept whole, a pending wrap too: a line typed up to the window's edge goes on as typed.
  const TextState saved = c.text_state();
  const int draw = c.draw_colour();
  c.set_draw_colour(0);
  // Both pixel edges are inclusive: row 29 covers 28 * kCellH to 29 * kCellH - 1.
  c.rectangle(true, 0, (row - 1) * Console::kCellH, Console::kWidth - 1, row * Console::kCellH - 1);
  c.set_draw_colour(draw);
  if (!text.empty()) {
    c.set_text_window(row, 1, row, Console::kCols);
    // The window is now this single row, so the text starts at (1, 1) whatever `row` is.
    write_at(p, 1, 1, text.substr(0, Console::kCols), colour);
  }
  c.restore_text_state(saved);
}

}  // namespace zeltra
