/*
 * Recovers box-drawing characters from a picture that holds only pixels. cell_lines looks at the
 * four edges of one character cell and finds where lit pixels continue into the neighbouring cell;
 * box_char turns those four findings into one Unicode character.
 */
#include "platform/box_drawing.h"

#include <algorithm>

namespace zeltra {

namespace {

constexpr int kW = 640;
constexpr int kH = 480;
constexpr int kCellW = 8;
constexpr int kCellH = 16;

bool lit(const uint8_t* px, int x, int y) { return px[y * kW + x] != 0; }

// Counts the runs along an edge where both sides are lit; runs wider than a line are
// ignored (a band of fill straddles the edge there).
Line edge_lines(const bool* crossing, int length) {
  // Two separate runs, such as pixels 5 and 7 of an edge lit on both sides, make a double line;
  // three or more also count as double.
  int runs = 0;
  int i = 0;
  while (i < length) {
    if (!crossing[i]) {
      ++i;
      continue;
    }
    int j = i;
    while (j < length && crossing[j]) ++j;
    if (j - i <= kMaxLineWidth) ++runs;
    i = j;
  }
  if (runs == 0) return Line::None;
  return runs == 1 ? Line::Single : Line::Double;
}

}  // namespace

CellLines cell_lines(const uint8_t* px, int row, int col) {
  CellLines out;
  // Rows and columns count from 1. A cell at the rim of the screen has no neighbour there, so that
  // side keeps its initial value.
  if (row < 1 || row > kH / kCellH || col < 1 || col > kW / kCellW) return out;
  const int x0 = (col - 1) * kCellW;
  const int y0 = (row - 1) * kCellH;
  const int x1 = x0 + kCellW - 1;
  const int y1 = y0 + kCellH - 1;
  bool cross[kCellH];
  if (x0 > 0) {
    for (int k = 0; k < kCellH; ++k) cross[k] = lit(px, x0, y0 + k) && lit(px, x0 - 1, y0 + k);
    out.left = edge_lines(cross, kCellH);
  }
  if (x1 < kW - 1) {
    for (int k = 0; k < kCellH; ++k) cross[k] = lit(px, x1, y0 + k) && lit(px, x1 + 1, y0 + k);
    out.right = edge_lines(cross, kCellH);
  }
  if (y0 > 0) {
    for (int k = 0; k < kCellW; ++k) cross[k] = lit(px, x0 + k, y0) && lit(px, x0 + k, y0 - 1);
    out.up = edge_lines(cross, kCellW);
  }
  if (y1 < kH - 1) {
    for (int k = 0; k < kCellW; ++k) cross[k] = lit(px, x0 + k, y1) && lit(px, x0 + k, y1 + 1);
    out.down = edge_lines(cross, kCellW);
  }
  return out;
}

char32_t box_char(const CellLines& l) {
  const bool L = l.left != Line::None, R = l.right != Line::None;
  const bool U = l.up != Line::None, D = l.down != Line::None;
  // The maximum relies on Line being ordered None, Single, Double: one double arm makes the whole
  // axis double.
  const bool hd = std::max(l.left, l.right) == Line::Double;
  const bool vd = std::max(l.up, l.down) == Line::Double;
  // Index: 0 both single, 1 horizontal double, 2 vertical double, 3 both double.
  const int s = (hd ? 1 : 0) + (vd ? 2 : 0);
  auto pick = [s](char32_t ss, char32_t ds, char32_t sd, char32_t dd) {
    const char32_t v[4] = {ss, ds, sd, dd};
    return v[s];
  };
  // Right and down give 2 + 8 = 10; with a double vertical s is 2, so pick returns '╓'.
  const int mask = (L ? 1 : 0) | (R ? 2 : 0) | (U ? 4 : 0) | (D ? 8 : 0);
  switch (mask) {
    case 0: return 0;
    // A single arm is drawn as the full line, since it shares the case.
    case 1: case 2: case 3: return hd ? U'═' : U'─';
    case 4: case 8: case 12: return vd ? U'║' : U'│';
    case 2 | 8: return pick(U'┌', U'╒', U'╓', U'╔');
    case 1 | 8: return pick(U'┐', U'╕', U'╖', U'╗');
    case 2 | 4: return pick(U'└', U'╘', U'╙', U'╚');
    case 1 | 4: return pick(U'┘', U'╛', U'╜', U'╝');
    case 2 | 4 | 8: return pick(U'├', U'╞', U'╟', U'╠');
    case 1 | 4 | 8: return pick(U'┤', U'╡', U'╢', U'╣');
    case 1 | 2 | 8: return pick(U'┬', U'╤', U'╥', U'╦');
    case 1 | 2 | 4: return pick(U'┴', U'╧', U'╨', U'╩');
    default: return pick(U'┼', U'╪', U'╫', U'╬');
  }
}

}  // namespace zeltra
