// What the terminal shows for the pages' frames, text and marks, cell by cell.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "adapters/terminal_presenter.h"
#include "platform/console_dump.h"
#include "platform/console_model.h"
#include "platform/palette.h"

namespace zeltra {
namespace {

constexpr int kFrame = palette::kLightBlue;

struct Rect {
  bool filled;
  int colour;
  int x1, y1, x2, y2;
};

struct Expect {
  int row, col;
  char32_t ch;
};

void draw(Console& c, const std::vector<Rect>& rects) {
  c.set_video_mode(1);
  c.clear_screen();
  for (const Rect& r : rects) {
    c.set_draw_colour(r.colour);
    c.rectangle(r.filled, r.x1, r.y1, r.x2, r.y2);
  }
}

std::string utf8(char32_t ch) {
  std::string s;
  append_utf8(s, ch);
  return s;
}

// Rows of the grid as the terminal would show them, for a readable failure message.
std::string picture(const Console& c) {
  std::string out;
  for (int r = 1; r <= Console::kRows; ++r) {
    for (int col = 1; col <= Console::kCols; ++col) {
      const TerminalCell t = terminal_cell(c, r, col);
      append_utf8(out, t.bg != 0 ? U'#' : t.ch);
    }
    out += '\n';
  }
  return out;
}

struct FrameCase {
  const char* name;
  std::vector<Rect> rects;
  std::vector<Expect> cells;
};
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class FrameCells : public testing::TestWithParam<FrameCase> {};

TEST_P(FrameCells, BecomeTheBoxCharactersOfTheirLines) {
  Console c;
  draw(c, GetParam().rects);
  for (const Expect& e : GetParam().cells) {
    const TerminalCell t = terminal_cell(c, e.row, e.col);
    EXPECT_EQ(utf8(t.ch), utf8(e.ch)) << "cell (" << e.row << ", " << e.col << ")\n" << picture(c);
    if (e.ch != U' ') {
      EXPECT_EQ(t.fg, kFrame) << "cell (" << e.row << ", " << e.col << ")";
    }
    EXPECT_EQ(t.bg, 0) << "cell (" << e.row << ", " << e.col << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, FrameCells,
    testing::Values(
        FrameCase{"three_panel",
                  {{false, kFrame, 0, 35, 639, 392},
                   {false, kFrame, 4, 39, 211, 388},
                   {false, kFrame, 216, 39, 421, 388},
                   {false, kFrame, 426, 39, 635, 388}},
                  {// The outer border and the panels 4 pixels inside it make double lines.
                   {3, 1, U'╔'}, {3, 2, U'═'}, {3, 20, U'═'}, {3, 80, U'╗'},
                   {25, 1, U'╚'}, {25, 40, U'═'}, {25, 80, U'╝'},
                   {4, 1, U'║'}, {14, 1, U'║'}, {24, 80, U'║'},
                   // Neighbouring panels: one line each, meeting the double top and bottom.
                   {3, 27, U'╤'}, {3, 28, U'╤'}, {3, 53, U'╤'}, {3, 54, U'╤'},
                   {25, 27, U'╧'}, {25, 28, U'╧'}, {25, 53, U'╧'}, {25, 54, U'╧'},
                   {10, 27, U'│'}, {10, 28, U'│'}, {10, 53, U'│'}, {10, 54, U'│'},
                   // Inside the panels and outside the frame nothing is drawn.
                   {10, 2, U' '}, {10, 40, U' '}, {2, 1, U' '}, {26, 40, U' '}}},
        FrameCase{"terminal_page",
                  {{false, kFrame, 0, 17, 639, 392},
                   {false, kFrame, 4, 21, 635, 388},
                   {true, kFrame, 410, 21, 635, 388},
                   {false, 0, 414, 25, 631, 384},
                   {true, 0, 418, 29, 627, 380},
                   {true, kFrame, 415, 69, 630, 73},
                   {true, kFrame, 415, 262, 630, 266}},
                  {{2, 1, U'╔'}, {2, 30, U'═'}, {2, 80, U'╗'},
                   {10, 1, U'║'}, {25, 1, U'╚'}, {25, 30, U'═'}, {25, 80, U'╝'},
                   // The double band around the black panel: the outer strip with the
                   // frame's lines, the inner strip a box of its own with two dividers.
                   {2, 52, U'╦'}, {2, 53, U'╤'}, {2, 79, U'╤'},
                   {10, 52, U'║'}, {10, 53, U'│'}, {10, 79, U'│'}, {10, 80, U'║'},
                   {5, 53, U'├'}, {5, 60, U'─'}, {5, 79, U'┤'},
                   {17, 53, U'├'}, {17, 70, U'─'}, {17, 79, U'┤'},
                   {24, 53, U'└'}, {24, 60, U'─'}, {24, 79, U'┘'},
                   {25, 52, U'╧'},
                   {10, 20, U' '}, {10, 60, U' '}, {1, 40, U' '}}},
        FrameCase{"divider_across_a_panel",
                  {{false, kFrame, 0, 35, 639, 392},
                   {false, kFrame, 4, 39, 211, 388},
                   {false, kFrame, 216, 39, 421, 388},
                   {true, kFrame, 4, 181, 211, 181},
                   {true, kFrame, 216, 181, 421, 181}},
                  {{12, 1, U'╟'}, {12, 10, U'─'}, {12, 27, U'┤'}, {12, 28, U'├'}}},
        FrameCase{"mark_one_pixel_over_a_panel_edge",
                  {{false, kFrame, 0, 35, 639, 392},
                   {false, kFrame, 216, 39, 421, 388},
                   {false, kFrame, 426, 39, 635, 388},
                   {true, 14, 431, 94, 438, 94}},
                  {// The mark's first pixel lies in the panel edge's cell: no junction there.
                   {6, 54, U'│'}, {5, 54, U'│'}, {7, 54, U'│'}, {6, 53, U'│'}}},
        FrameCase{"bars_crossing",
                  {{true, kFrame, 280, 41, 284, 330}, {true, kFrame, 8, 330, 631, 334}},
                  {{10, 36, U'│'}, {21, 36, U'┴'}, {21, 10, U'─'}}}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// The key page's frame: a band filled in the frame colour with a black line inside it.
TEST(FilledCells, BecomeBlanksInTheFillColourButABandOfStripsAndItsCornersAreDoubleLines) {
  Console c;
  draw(c, {{true, kFrame, 0, 33, 639, 392}, {true, 0, 8, 41, 631, 384}, {false, 0, 4, 37, 635, 388}});
  // Its corners, where two bands meet in a block of fill no wider than the bands, are
  // double corners as in the window; a cell filled whole stays a blank in the fill colour.
  const std::pair<int, char32_t> corners[] = {{1, U'╔'}, {80, U'╗'}};
  for (const auto& [col, ch] : corners) {
    EXPECT_EQ(utf8(terminal_cell(c, 3, col).ch), utf8(ch)) << col << "\n" << picture(c);
  }
  EXPECT_EQ(utf8(terminal_cell(c, 25, 1).ch), utf8(U'╚'));
  EXPECT_EQ(utf8(terminal_cell(c, 25, 80).ch), utf8(U'╝'));
  Console filled;
  draw(filled, {{true, kFrame, 0, 33, 639, 392}});
  const TerminalCell inside = terminal_cell(filled, 10, 10);
  EXPECT_EQ(inside.ch, U' ');
  EXPECT_EQ(inside.bg, kFrame);
  // Across the top and down both sides the band is two strips: a double line, as the window
  // shows it, though at the sides the strips light 7 of a cell's 8 columns.
  EXPECT_EQ(utf8(terminal_cell(c, 3, 10).ch), utf8(U'═'));
  for (int row : {4, 10, 24}) {
    for (int col : {1, 80}) {
      const TerminalCell side = terminal_cell(c, row, col);
      EXPECT_EQ(utf8(side.ch), utf8(U'║')) << row << "," << col << "\n" << picture(c);
      EXPECT_EQ(side.fg, kFrame);
      EXPECT_EQ(side.bg, 0);
    }
  }
  EXPECT_EQ(terminal_cell(c, 10, 10), TerminalCell{});
}

TEST(TextCells, ShowTheirCharacterAndAMarkUnderlinesOnlyItsLetter) {
  Console c;
  draw(c, {{false, kFrame, 0, 35, 639, 392}});
  c.set_text_colour(14);
  c.set_text_position(7, 3);
  c.write_text("Baud gy\xC4");
  c.set_draw_colour(14);
  c.move_to(16, 16 * 7 - 2);  // under the "B" only
  c.line_to(23, 16 * 7 - 2);

  const TerminalCell b = terminal_cell(c, 7, 3);
  EXPECT_EQ(b.ch, U'B');
  EXPECT_EQ(b.fg, 14);
  EXPECT_TRUE(b.underline);
  EXPECT_FALSE(terminal_cell(c, 7, 4).underline);
  // Descenders reach the mark line: they are the glyph, not a mark.
  EXPECT_FALSE(terminal_cell(c, 7, 8).underline);
  EXPECT_FALSE(terminal_cell(c, 7, 9).underline);
  EXPECT_EQ(utf8(terminal_cell(c, 7, 10).ch), utf8(U'─'));  // code page 437 0xC4
  // Text written over a frame line shows the text.
  c.set_text_position(3, 10);
  c.write_text("T");
  EXPECT_EQ(terminal_cell(c, 3, 10).ch, U'T');
}

TEST(AnsiColours, FollowTheTerminalsOrder) {
  struct Case {
    int vga;
    int sixteen;
    int eight;
  };
  const Case cases[] = {{0, 0, 0}, {1, 4, 4}, {2, 2, 2}, {3, 6, 6}, {4, 1, 1}, {5, 5, 5},
                        {6, 3, 3}, {7, 7, 7}, {8, 8, 0}, {9, 12, 4}, {12, 9, 1}, {14, 11, 3},
                        {15, 15, 7}};
  for (const Case& k : cases) {
    EXPECT_EQ(ansi_colour(k.vga, true), k.sixteen) << "VGA " << k.vga;
    EXPECT_EQ(ansi_colour(k.vga, false), k.eight) << "VGA " << k.vga;
  }
}

}  // namespace
}  // namespace zeltra
