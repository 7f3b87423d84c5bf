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

void write_at_keeping_cursor(Program& p, int row, int col, std::string_view text, int colour) {
  Console& c = con(p);
  const TextPos saved = c.get_text_position();
  write_at(p, row, col, text, colour);
  c.set_text_position(saved.row, saved.col);
}

void write_screen_row(Program& p, int row, std::string_view text, int colour) {
  Console& c = con(p);
  const TextWindow w = c.text_window();
  const TextPos at = c.get_text_position();
  const int draw = c.draw_colour();
  c.set_draw_colour(0);
  c.rectangle(true, 0, (row - 1) * Console::kCellH, Console::kWidth - 1, row * Console::kCellH - 1);
  c.set_draw_colour(draw);
  if (!text.empty()) {
    c.set_text_window(row, 1, row, Console::kCols);
    write_at(p, 1, 1, text.substr(0, Console::kCols), colour);
  }
  c.set_text_window(w.top, w.left, w.bottom, w.right);
  c.set_text_position(at.row, at.col);
}

}  // namespace zeltra
