#pragma once
#include <string>

#include "platform/console_model.h"
#include "platform/font.h"

namespace zeltra::test {

// Whether the cell at an absolute (row, col) shows `ch` in `colour` on black, pixel for pixel.
inline bool cell_shows(const Console& c, int row, int col, uint8_t ch, int colour) {
  const uint8_t* g = glyph_cp437(ch);
  for (int y = 0; y < Console::kCellH; ++y)
    for (int x = 0; x < Console::kCellW; ++x) {
      const int want = (g[y] & (0x80 >> x)) ? colour : 0;
      if (c.pixel((col - 1) * 8 + x, (row - 1) * 16 + y) != want) return false;
    }
  return true;
}

// All pixels of a cell are colour 0.
inline bool cell_blank(const Console& c, int row, int col) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x)
      if (c.pixel((col - 1) * 8 + x, (row - 1) * 16 + y) != 0) return false;
  return true;
}

// The rounded frame the banner draws: four edges and four quarter arcs of radius r.
inline void rounded_frame(Console& c, int x1, int y1, int x2, int y2, int r) {
  c.move_to(x1 + r, y1);
  c.line_to(x2 - r, y1);
  c.move_to(x2, y1 + r);
  c.line_to(x2, y2 - r);
  c.move_to(x2 - r, y2);
  c.line_to(x1 + r, y2);
  c.move_to(x1, y2 - r);
  c.line_to(x1, y1 + r);
  // Each corner counter-clockwise from the end of one edge to the start of the next.
  c.arc(x1, y1, x1 + 2 * r, y1 + 2 * r, x1 + r, y1, x1, y1 + r);
  c.arc(x1, y2 - 2 * r, x1 + 2 * r, y2, x1, y2 - r, x1 + r, y2);
  c.arc(x2 - 2 * r, y2 - 2 * r, x2, y2, x2 - r, y2, x2, y2 - r);
  c.arc(x2 - 2 * r, y1, x2, y1 + 2 * r, x2, y1 + r, x2 - r, y1);
}

}  // namespace zeltra::test
