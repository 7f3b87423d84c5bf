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

}  // namespace zeltra
