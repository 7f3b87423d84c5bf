/*
 * Draws the frame, texts, labels and lines that the page builders share. Text goes by row and
 * column through write_at, while frames, marks and dividers use drawing coordinates, some of them
 * derived from the screen's width and height. draw_title also sets the text window, so a builder
 * calls it before placing its own text.
 */
#include "screens/furniture.h"

#include <cstring>

#include "screens/console.h"

namespace zeltra {

void draw_three_panel_frame(Program& p) {
  Console& c = con(p);
  const int w = p.screens.width;
  const int h = p.screens.height;
  c.set_draw_colour(p.core.colours.frame_colour);
  c.rectangle(false, 0, 35, w - 1, h - 88);
  // The thirds come from integer division: at a width of 640 the panels span x 4-211, 216-421 and
  // 426-635.
  c.rectangle(false, 4, 39, w / 3 - 2, h - 92);
  c.rectangle(false, w / 3 + 3, 39, 2 * w / 3 - 5, h - 92);
  c.rectangle(false, 2 * w / 3, 39, w - 5, h - 92);
}

void draw_title(Program& p, const char* redundant_title, int redundant_col, const char* single_title,
                int single_col) {
  // Starting at row 1, column 1 makes window positions equal screen positions.
  con(p).set_text_window(1, 1, 27, 79);
  if (redundant(p)) {
    write_at(p, 1, redundant_col, redundant_title);
  } else {
    write_at(p, 1, single_col, single_title);
  }
}

void draw_menu_lines(Program& p) {
  write_at(p, 26, 1,
           "<F1> - Status scrn, <F2> - Pre-Selects, <F3> - Comm. scrn, <F4> - Terminal Mode");
  write_at(p, 27, 12, "<F5> - Fault Log, <F6> - Clear faults, <F7> - Exit program");
}

void draw_not_in_use_panels(Program& p) {
  const int dim = p.core.colours.dim_colour;
  write_at(p, 11, 8, "  REDUNDANT   ", dim);
  write_at(p, 13, 8, "CONTROLLER NOT", dim);
  write_at(p, 15, 8, "   IN USE  ", dim);
  write_at(p, 12, 59, "TRX-4400, UNIT B", dim);
  write_at(p, 14, 59, "   NOT IN USE", dim);
}

void draw_label(Program& p, const FieldDesc& f, int colour) {
  if (f.label == nullptr || f.row <= 0) return;
  const int len = static_cast<int>(std::strlen(f.label));
  // An 8-character label for a value at column 40 fills columns 32 to 39; a label must be shorter
  // than f.col to start on the screen.
  write_at(p, f.row, f.col - len, f.label, colour);
}

void draw_mark(Program& p, int x1, int x2, int y) {
  Console& c = con(p);
  c.set_draw_colour(p.core.colours.mark_colour);
  c.move_to(x1, y);
  c.line_to(x2, y);
}

void draw_divider(Program& p, int x1, int x2, int y) {
  Console& c = con(p);
  c.set_draw_colour(p.core.colours.frame_colour);
  c.move_to(x1, y);
  c.line_to(x2, y);
}

}  // namespace zeltra
