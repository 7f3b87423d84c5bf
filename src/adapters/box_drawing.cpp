#include "adapters/box_drawing.h"

#include <algorithm>

namespace zeltra {

namespace {

constexpr int kW = 640;
constexpr int kH = 480;
constexpr int kCellW = 8;
constexpr int kCellH = 16;

bool lit(const uint8_t* px, int x, int y) { return px[y * kW + x] != 0; }

// A stroke with no more pixels than this inside a cell that also holds a larger one is the
// end of something drawn in the next cell (a mark one pixel over a panel's edge), not an
// arm of that cell's lines.
constexpr int kMaxStubPixels = 2;

// The 8-connected strokes of one cell's lit pixels: a label per pixel (0 unlit) and the
// pixel count of each label.
struct Strokes {
  uint8_t label[kCellH][kCellW] = {};
  int size[kCellW * kCellH + 1] = {};
  int largest = 0;
};

void find_strokes(const uint8_t* px, int x0, int y0, Strokes& s) {
  int next = 0;
  int stack[kCellW * kCellH];
  for (int y = 0; y < kCellH; ++y) {
    for (int x = 0; x < kCellW; ++x) {
      if (s.label[y][x] != 0 || !lit(px, x0 + x, y0 + y)) continue;
      ++next;
      int top = 0;
      stack[top++] = y * kCellW + x;
      s.label[y][x] = static_cast<uint8_t>(next);
      while (top > 0) {
        const int at = stack[--top];
        ++s.size[next];
        const int ay = at / kCellW, ax = at % kCellW;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int ny = ay + dy, nx = ax + dx;
            if (ny < 0 || ny >= kCellH || nx < 0 || nx >= kCellW) continue;
            if (s.label[ny][nx] != 0 || !lit(px, x0 + nx, y0 + ny)) continue;
            s.label[ny][nx] = static_cast<uint8_t>(next);
            stack[top++] = ny * kCellW + nx;
          }
        }
      }
      s.largest = std::max(s.largest, s.size[next]);
    }
  }
}

// Counts the runs along an edge where both sides are lit; runs wider than a line are
// ignored (a band of fill straddles the edge there), and so are stubs. `inside` gives the
// stroke label of the cell's pixel at each position of the edge.
Line edge_lines(const bool* crossing, const int* inside, int length, const Strokes& s) {
  int runs = 0;
  int i = 0;
  while (i < length) {
    if (!crossing[i]) {
      ++i;
      continue;
    }
    int j = i;
    while (j < length && crossing[j]) ++j;
    const int stroke = s.size[inside[i]];
    const bool stub = stroke <= kMaxStubPixels && stroke < s.largest;
    if (j - i <= kMaxLineWidth && !stub) ++runs;
    i = j;
  }
  if (runs == 0) return Line::None;
  return runs == 1 ? Line::Single : Line::Double;
}

}  // namespace

CellLines cell_lines(const uint8_t* px, int row, int col) {
  CellLines out;
  if (row < 1 || row > kH / kCellH || col < 1 || col > kW / kCellW) return out;
  const int x0 = (col - 1) * kCellW;
  const int y0 = (row - 1) * kCellH;
  const int x1 = x0 + kCellW - 1;
  const int y1 = y0 + kCellH - 1;
  Strokes strokes;
  find_strokes(px, x0, y0, strokes);
  bool cross[kCellH];
  int inside[kCellH];
  if (x0 > 0) {
    for (int k = 0; k < kCellH; ++k) {
      cross[k] = lit(px, x0, y0 + k) && lit(px, x0 - 1, y0 + k);
      inside[k] = strokes.label[k][0];
    }
    out.left = edge_lines(cross, inside, kCellH, strokes);
  }
  if (x1 < kW - 1) {
    for (int k = 0; k < kCellH; ++k) {
      cross[k] = lit(px, x1, y0 + k) && lit(px, x1 + 1, y0 + k);
      inside[k] = strokes.label[k][kCellW - 1];
    }
    out.right = edge_lines(cross, inside, kCellH, strokes);
  }
  if (y0 > 0) {
    for (int k = 0; k < kCellW; ++k) {
      cross[k] = lit(px, x0 + k, y0) && lit(px, x0 + k, y0 - 1);
      inside[k] = strokes.label[0][k];
    }
    out.up = edge_lines(cross, inside, kCellW, strokes);
  }
  if (y1 < kH - 1) {
    for (int k = 0; k < kCellW; ++k) {
      cross[k] = lit(px, x0 + k, y1) && lit(px, x0 + k, y1 + 1);
      inside[k] = strokes.label[kCellH - 1][k];
    }
    out.down = edge_lines(cross, inside, kCellW, strokes);
  }
  return out;
}

char32_t box_char(const CellLines& l) {
  const bool L = l.left != Line::None, R = l.right != Line::None;
  const bool U = l.up != Line::None, D = l.down != Line::None;
  const bool hd = std::max(l.left, l.right) == Line::Double;
  const bool vd = std::max(l.up, l.down) == Line::Double;
  // Index: 0 both single, 1 horizontal double, 2 vertical double, 3 both double.
  const int s = (hd ? 1 : 0) + (vd ? 2 : 0);
  auto pick = [s](char32_t ss, char32_t ds, char32_t sd, char32_t dd) {
    const char32_t v[4] = {ss, ds, sd, dd};
    return v[s];
  };
  const int mask = (L ? 1 : 0) | (R ? 2 : 0) | (U ? 4 : 0) | (D ? 8 : 0);
  switch (mask) {
    case 0: return 0;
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

char acs_key(char32_t ch) {
  struct Entry {
    const char32_t* chars;
    char key;
  };
  static constexpr Entry kTable[] = {
      {U"─═", 'q'}, {U"│║", 'x'}, {U"┌╒╓╔", 'l'}, {U"┐╕╖╗", 'k'}, {U"└╘╙╚", 'm'},
      {U"┘╛╜╝", 'j'}, {U"├╞╟╠", 't'}, {U"┤╡╢╣", 'u'}, {U"┬╤╥╦", 'w'}, {U"┴╧╨╩", 'v'},
      {U"┼╪╫╬", 'n'}, {U"░▒▓", 'a'}, {U"█▀▄▌▐", '0'}, {U"°", 'f'}, {U"±", 'g'},
      {U"·•", '~'}, {U"≤", 'y'}, {U"≥", 'z'}, {U"π", '{'}, {U"£", '}'}, {U"←", ','},
      {U"→", '+'}, {U"↑", '-'}, {U"↓", '.'}, {U"♦", '`'},
  };
  for (const Entry& e : kTable) {
    for (const char32_t* c = e.chars; *c != 0; ++c) {
      if (*c == ch) return e.key;
    }
  }
  return 0;
}

}  // namespace zeltra
