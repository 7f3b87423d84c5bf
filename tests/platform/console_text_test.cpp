/*
 * Tests the text side of the console model: windows, positions, wrapping, scrolling, clearing,
 * dirty cells, video mode and colours. Positions are set and read relative to the text window,
 * counting from 1, while cell, cursor_row and cursor_col use screen coordinates, so the tests
 * convert between the two. A written character leaves both a Cell record and pixels, and several
 * tests compare the two, since scrolling or clearing must keep them in step. A line that fills the
 * window's last cell leaves a wrap pending until the next character, which other tests here depend
 * on.
 */
#include <gtest/gtest.h>

#include <string>

#include "console_test_util.h"
#include "platform/console_model.h"

namespace zeltra {
namespace {

using test::cell_blank;
using test::cell_shows;

TEST(ConsoleText, TextLandsInItsCellsPixelsWithABlackBackground) {
  struct Case {
    int top, left, bottom, right;  // window
    int row, col;                  // position in it
    int abs_row, abs_col;
  };
  // The absolute cell is window start plus position minus 1: in the window starting at row 3,
  // column 2, position (1,4) is cell (3,5).
  const Case cases[] = {{1, 1, 30, 80, 1, 1, 1, 1},     {1, 1, 30, 80, 30, 78, 30, 78},
                        {1, 1, 27, 79, 20, 30, 20, 30}, {3, 2, 23, 50, 1, 4, 3, 5},
                        {7, 1, 21, 79, 15, 5, 21, 5}};
  for (const Case& k : cases) {
    Console c;
    c.set_draw_colour(4);
    c.rectangle(true, 0, 0, 639, 479);  // the background must be repainted, not kept
    c.set_text_window(k.top, k.left, k.bottom, k.right);
    c.set_text_position(k.row, k.col);
    c.set_text_colour(12);
    c.write_text("Zq");
    SCOPED_TRACE(testing::Message() << k.abs_row << "," << k.abs_col);
    EXPECT_TRUE(cell_shows(c, k.abs_row, k.abs_col, 'Z', 12));
    EXPECT_TRUE(cell_shows(c, k.abs_row, k.abs_col + 1, 'q', 12));
    const Cell& cell = c.cell(k.abs_row, k.abs_col);
    EXPECT_TRUE(cell.text);
    EXPECT_EQ(cell.ch, 'Z');
    EXPECT_EQ(cell.colour, 12);
    EXPECT_EQ(c.get_text_position().row, k.row);
    // Cell n starts at pixel (n - 1) * 8, so this is the first pixel of the cell after 'q'. With
    // 'Z' in column 78 it is x = 632, in the screen's last column.
    EXPECT_EQ(c.get_text_position().col, k.col + 2);
    // Neighbours keep the fill.
    EXPECT_EQ(c.pixel((k.abs_col + 1) * 8, (k.abs_row - 1) * 16), 4);
  }
}

TEST(ConsoleText, PositionsPastTheWindowLandOnItsLastRowOrColumn) {
  struct Case {
    int row, col, want_row, want_col;
  };
  const Case cases[] = {{100, 100, 11, 31}, {11, 31, 11, 31}, {12, 5, 11, 5},
                        {3, 32, 3, 31},     {0, 0, 1, 1},     {-7, 200, 1, 31}};
  for (const Case& k : cases) {
    Console c;
    // Rows 5..15 and columns 10..40 make 11 rows by 31 columns, hence the limits in the cases.
    // Position (100,100) ends up at (11,31), which is screen cell (15,40).
    c.set_text_window(5, 10, 15, 40);
    c.set_text_position(k.row, k.col);
    SCOPED_TRACE(testing::Message() << k.row << "," << k.col);
    EXPECT_EQ(c.get_text_position().row, k.want_row);
    EXPECT_EQ(c.get_text_position().col, k.want_col);
    EXPECT_EQ(c.cursor_row(), 4 + k.want_row);
    EXPECT_EQ(c.cursor_col(), 9 + k.want_col);
    c.write_text("X");
    EXPECT_EQ(c.cell(4 + k.want_row, 9 + k.want_col).ch, 'X');
  }
}

TEST(ConsoleText, WindowIsClampedToTheScreen) {
  Console c;
  c.set_text_window(0, -3, 99, 99);
  EXPECT_EQ(c.text_window().top, 1);
  EXPECT_EQ(c.text_window().left, 1);
  EXPECT_EQ(c.text_window().bottom, 30);
  EXPECT_EQ(c.text_window().right, 80);
  // A bottom or right edge before its opposite is pulled up to it, which leaves a window of one
  // cell; any position then lands there.
  c.set_text_window(10, 20, 5, 2);
  EXPECT_EQ(c.text_window().bottom, 10);
  EXPECT_EQ(c.text_window().right, 20);
  c.set_text_position(5, 5);
  EXPECT_EQ(c.cursor_row(), 10);
  EXPECT_EQ(c.cursor_col(), 20);
}

// Rows 1..30 each carry their own letter across the whole screen.
Console lettered() {
  Console c;
  for (int r = 1; r <= 30; ++r) {
    c.set_text_position(r, 1);
    // The colour stays within 1..15, never the black of the background, so cell_shows can tell the
    // letters from blank cells. Neighbouring rows differ in letter and colour.
    c.set_text_colour(r % 15 + 1);
    // Eighty characters fill the row exactly. On row 30 this relies on the wrap staying pending;
    // an immediate wrap would scroll the screen and lose row 1.
    c.write_text(std::string(80, static_cast<char>('A' + r - 1)));
  }
  return c;
}

TEST(ConsoleText, ScrollingMovesCellsAndPixelsOfTheWindowOnly) {
  for (const int dir : {+1, -1}) {
    SCOPED_TRACE(dir);
    const Console before = lettered();
    Console c = lettered();
    // Column 80 is left out of the window on purpose, so rows 7..21 also have a cell beside the
    // window that must not move.
    c.set_text_window(7, 1, 21, 79);
    c.scroll_text_window(dir);
    // Direction +1 moves the text up and opens the bottom row, -1 moves it down and opens the top
    // one.
    const int opened = dir > 0 ? 21 : 7;
    for (int r = 1; r <= 30; ++r)
      for (int col = 1; col <= 80; ++col) {
        const bool inside = r >= 7 && r <= 21 && col <= 79;
        if (inside && r == opened) {
          ASSERT_FALSE(c.cell(r, col).text);
          ASSERT_TRUE(cell_blank(c, r, col));
          continue;
        }
        // With +1, row 7 must show the 'H' of row 8; with -1, row 21 must show the 'T' of row 20.
        // Rows outside the window keep their own letter.
        const int from = inside ? r + dir : r;
        const Cell& want = before.cell(from, col);
        ASSERT_EQ(c.cell(r, col).ch, want.ch) << r << "," << col;
        ASSERT_EQ(c.cell(r, col).colour, want.colour);
        ASSERT_TRUE(cell_shows(c, r, col, want.ch, want.colour)) << r << "," << col;
      }
  }
}

TEST(ConsoleText, WritingWrapsAtTheWindowEdgeAndScrollsAtItsEnd) {
  Console c;
  c.set_text_window(3, 10, 4, 14);  // 2 rows of 5
  c.write_text("ABCDEFG");
  EXPECT_TRUE(cell_shows(c, 3, 14, 'E', 15));
  EXPECT_TRUE(cell_shows(c, 4, 10, 'F', 15));
  EXPECT_TRUE(cell_shows(c, 4, 11, 'G', 15));
  EXPECT_FALSE(c.cell(3, 15).text);  // nothing beyond the window's edge

  // The window's last cell is written without scrolling; the next character scrolls.
  c.write_text("HIJ");
  EXPECT_TRUE(cell_shows(c, 4, 14, 'J', 15));
  EXPECT_TRUE(c.wrap_pending());
  // While the wrap is pending the position still reads as the last column, not one past it.
  EXPECT_EQ(c.get_text_position().row, 2);
  EXPECT_EQ(c.get_text_position().col, 5);
  EXPECT_TRUE(cell_shows(c, 3, 10, 'A', 15));
  // The delayed wrap happens now: the window scrolls, so FGHIJ moves to row 3 and K starts a blank
  // row 4.
  c.write_text("K");
  EXPECT_TRUE(cell_shows(c, 3, 10, 'F', 15));
  EXPECT_TRUE(cell_shows(c, 3, 14, 'J', 15));
  EXPECT_TRUE(cell_shows(c, 4, 10, 'K', 15));
  EXPECT_FALSE(c.cell(4, 11).text);
  EXPECT_TRUE(cell_blank(c, 4, 11));

  // A newline goes to column 1 of the next row, scrolling on the last one.
  c.write_text("\nL");
  EXPECT_TRUE(cell_shows(c, 3, 10, 'K', 15));
  EXPECT_TRUE(cell_shows(c, 4, 10, 'L', 15));
  c.set_text_position(1, 2);
  c.write_text("\nM");
  // From the first row a newline moves down without scrolling, so M replaces the L already there.
  EXPECT_TRUE(cell_shows(c, 4, 10, 'M', 15));
}

TEST(ConsoleText, ClearScreenBlanksEverythingAndHomesTheText) {
  Console c = lettered();
  c.set_text_window(5, 5, 10, 10);
  c.set_text_position(3, 3);
  c.clear_screen();
  for (int r = 1; r <= 30; ++r)
    for (int col = 1; col <= 80; ++col) ASSERT_FALSE(c.cell(r, col).text);
  for (int i = 0; i < Console::kWidth * Console::kHeight; ++i) ASSERT_EQ(c.pixels()[i], 0);
  // The clearing covers the whole screen, but the window stays set, so home is its corner (5,5)
  // and not (1,1).
  EXPECT_EQ(c.cursor_row(), 5);
  EXPECT_EQ(c.cursor_col(), 5);
}

TEST(ConsoleText, ChangesMarkExactlyTheCellsTheyTouch) {
  Console c;
  EXPECT_TRUE(c.any_dirty());
  c.clear_dirty();
  EXPECT_FALSE(c.any_dirty());
  // Taken before the drawing, as the counter has to grow with changes to the surface.
  const uint64_t g = c.generation();
  c.set_text_position(4, 7);
  c.write_text("x");
  c.set_draw_colour(3);
  // Pixel row 200 is in cell row 200 / 16 + 1 = 13; x 100 and 111 are in columns 13 and 14.
  c.move_to(100, 200);  // cells of row 13, columns 13..14
  c.line_to(111, 200);
  EXPECT_GT(c.generation(), g);
  for (int r = 1; r <= 30; ++r)
    for (int col = 1; col <= 80; ++col) {
      // The hidden cursor has moved on to (4,8), and that cell must stay unmarked until the cursor
      // is shown.
      const bool want = (r == 4 && col == 7) || (r == 13 && (col == 13 || col == 14));
      ASSERT_EQ(c.cell_dirty(r, col), want) << r << "," << col;
    }
  // The cursor's cell is redrawn when it shows, hides or moves while shown.
  c.clear_dirty();
  c.show_cursor(true);
  EXPECT_TRUE(c.cell_dirty(4, 8));
  c.set_text_position(9, 9);
  EXPECT_TRUE(c.cell_dirty(9, 9));
}

TEST(ConsoleText, VideoModeIsRecordedAndClearsTheSurface) {
  Console c;
  EXPECT_EQ(c.video_config().mode, 3);
  c.write_text("abc");
  // The argument comes back as the adapter, not as the mode: the mode reads 18 afterwards, and 3
  // again once restored.
  c.set_video_mode(3);
  const VideoConfig v = c.video_config();
  EXPECT_EQ(v.mode, 18);
  EXPECT_EQ(v.adapter, 3);
  EXPECT_EQ(v.width, 640);
  EXPECT_EQ(v.height, 480);
  EXPECT_FALSE(c.cell(1, 1).text);
  c.restore_video_mode();
  EXPECT_EQ(c.video_config().mode, 3);
}

TEST(ConsoleText, ColoursKeepToTheSixteenPaletteEntries) {
  Console c;
  // Only the low four bits count: 0x1C is 28, and 28 - 16 gives 12.
  c.set_text_colour(0x1C);
  c.write_text("a");
  EXPECT_EQ(c.cell(1, 1).colour, 12);
  EXPECT_EQ(kVgaPalette[1], 0x0000AAu);
  EXPECT_EQ(kVgaPalette[6], 0xAA5500u);
  EXPECT_EQ(kVgaPalette[9], 0x5555FFu);
  EXPECT_EQ(kVgaPalette[14], 0xFFFF55u);
}

}  // namespace
}  // namespace zeltra
