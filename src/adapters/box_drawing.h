#pragma once
#include <cstdint>

namespace zeltra {

// How many frame lines leave a text cell through one of its edges.
enum class Line : uint8_t { None = 0, Single = 1, Double = 2 };

struct CellLines {
  Line left = Line::None;
  Line right = Line::None;
  Line up = Line::None;
  Line down = Line::None;
  bool any() const {
    return left != Line::None || right != Line::None || up != Line::None || down != Line::None;
  }
  bool operator==(const CellLines&) const = default;
};

// Thickest stroke still taken for a line (the pages' bars are 5 pixels); a wider band
// across an edge is a filled area, not a line.
constexpr int kMaxLineWidth = 5;

// The lines that leave the cell (row, col) (1-based, 8 x 16 pixels) of a 640 x 480 surface of
// palette indexes. A line leaves through an edge where pixels on both sides of that edge are
// not colour 0; each separate run of such pixels along the edge is one line, two or more make
// a double line. A run whose stroke inside the cell is a stub of one or two pixels beside a
// larger stroke does not count: it belongs to a drawing of the neighbouring cell. The
// screen's border is not crossed.
CellLines cell_lines(const uint8_t* pixels, int row, int col);

// The box-drawing character for those lines, U+0000 when there are none. Both arms of an
// axis take the heavier style, as box-drawing fonts have no half-double pieces.
char32_t box_char(const CellLines& lines);

// For a terminal that cannot show UTF-8: the key of the terminal's own line-drawing set
// (ncurses' alternate character set, VT100 letters: 'q' a horizontal line, 'l' the upper
// left corner, ...) that stands for `ch` (double lines as single ones, shades and blocks as
// the checker board or the block); 0 when it has none.
char acs_key(char32_t ch);

}  // namespace zeltra
