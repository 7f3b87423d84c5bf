/*
 * Builds the pre-select and the comm/util page on the console model and compares texts, colours
 * and single pixels with fixed positions. Each page is built once with the redundant and once with
 * the single configuration, because the flag decides which panels are filled and which unit is
 * selected first. A test sets current_screen before it calls the build function, then reads the
 * result back through the fixture. Marks and frames are drawn as pixels rather than characters, so
 * they are checked apart from the text.
 */
#include <gtest/gtest.h>

#include <string>

#include "screens/pages.h"
#include "screens_fixture.h"
#include "state/fields.h"

namespace zeltra::test {
namespace {

// True only for a run that fills x1 to x2 and ends there: for 224 to 231, pixels 223 and 232 must
// have another colour. It returns a result instead of failing by itself so that a test can also
// demand that no such mark is there.
bool mark_at(ScreenFixture& fx, int x1, int x2, int y) {
  const int mark = fx.p.core.colours.mark_colour;
  for (int x = x1; x <= x2; ++x)
    if (fx.con().pixel(x, y) != mark) return false;
  return fx.con().pixel(x1 - 1, y) != mark && fx.con().pixel(x2 + 1, y) != mark;
}

TEST(PreselectPage, RedundantLayout) {
  ScreenFixture fx(true);
  fx.p.screens.current_screen = Screen::Preselect;
  build_preselect_screen(fx.p);
  EXPECT_EQ(fx.text(1, 18, 43), "REDUNDANT CONFIGURATION - PRE-SELECT SCREEN");
  EXPECT_EQ(fx.text(18, 60, 13), "PRE-SELECT #3");
  EXPECT_EQ(fx.colour(18, 60), kStandardColours.dim_colour);
  EXPECT_EQ(fx.text(13, 55, 15), "PROG/CLR = NO  ");
  EXPECT_EQ(fx.colour(13, 55), kStandardColours.select_colour);
  EXPECT_EQ(fx.text(23, 69, 10), "DCA = XX.X");
  EXPECT_EQ(fx.colour(23, 69), kStandardColours.text_colour);
  // The lines fit 16 x (row - 1) + 14 for text rows 6, 13 and 20, one for each group of fields in
  // a panel.
  for (int y : {94, 206, 318}) {
    EXPECT_TRUE(mark_at(fx, 224, 231, y)) << y;
    EXPECT_TRUE(mark_at(fx, 431, 438, y)) << y;
  }
  for (int x : {216, 421, 426, 635}) {
    EXPECT_EQ(fx.con().pixel(x, 152), kStandardColours.frame_colour);
    EXPECT_EQ(fx.con().pixel(x, 264), kStandardColours.frame_colour);
  }
  EXPECT_EQ(fx.con().pixel(100, 152), 0);  // the switch unit's panel stays empty
  EXPECT_EQ(fx.p.screens.sel_unit, Unit::A);
  EXPECT_EQ(fx.con().cursor_row(), 6);
  EXPECT_EQ(fx.con().cursor_col(), 40);
}

TEST(PreselectPage, SingleLayoutOnlyInTheMiddle) {
  ScreenFixture fx(false);
  fx.p.screens.current_screen = Screen::Preselect;
  build_preselect_screen(fx.p);
  EXPECT_EQ(fx.text(1, 16, 49), "SINGLE TRX-4400 CONFIGURATION - PRE-SELECT SCREEN");
  EXPECT_EQ(fx.text(13, 8, 14), "CONTROLLER NOT");
  EXPECT_EQ(fx.text(8, 29, 13), "UCF = XXXXX.X");
  // The text flag tells a cell that was never written from one holding a blank, so this is
  // stricter than comparing with spaces.
  EXPECT_FALSE(fx.con().cell(6, 66).text);
  EXPECT_FALSE(fx.con().cell(4, 60).text);
  // x 500 lies inside Unit B's panel and x 300 inside Unit A's, so only the middle panel may have
  // the dividing line.
  EXPECT_EQ(fx.con().pixel(500, 152), 0);
  EXPECT_EQ(fx.con().pixel(300, 152), kStandardColours.frame_colour);
  EXPECT_TRUE(mark_at(fx, 224, 231, 94));
  EXPECT_FALSE(mark_at(fx, 431, 438, 94));
  EXPECT_EQ(fx.con().cursor_row(), 6);
  EXPECT_EQ(fx.con().cursor_col(), 40);
}

TEST(CommPage, RedundantLayout) {
  ScreenFixture fx(true);
  fx.p.screens.current_screen = Screen::CommUtil;
  build_comm_screen(fx.p);
  EXPECT_EQ(fx.text(1, 19, 42), "REDUNDANT CONFIGURATION - COMM/UTIL SCREEN");
  EXPECT_EQ(fx.text(4, 5, 19), "COMMUNICATION SETUP");
  EXPECT_EQ(fx.text(13, 58, 17), "UTILITY FUNCTIONS");
  EXPECT_EQ(fx.text(10, 4, 19), "Acquire Comm? = NO ");
  EXPECT_EQ(fx.text(6, 59, 15), "Address   = XXX");
  EXPECT_EQ(fx.text(21, 63, 10), "CLNA = NO ");
  EXPECT_EQ(fx.colour(21, 63), kStandardColours.select_colour);
  // The label "CLNA = " takes seven cells from column 63, so column 70 is the first cell of the
  // value.
  EXPECT_EQ(fx.colour(21, 70), kStandardColours.select_colour);
  EXPECT_TRUE(mark_at(fx, 40, 47, 110));
  EXPECT_TRUE(mark_at(fx, 72, 79, 238));
  // Six pixels wide where the others have eight; the test also fails if pixel 454 has the mark
  // colour.
  EXPECT_TRUE(mark_at(fx, 448, 453, 158));  // Unit B's short mark
  EXPECT_TRUE(mark_at(fx, 504, 511, 366));
  EXPECT_TRUE(mark_at(fx, 232, 239, 158));
  for (int x : {4, 211, 216, 421, 426, 635}) EXPECT_EQ(fx.con().pixel(x, 181), 9) << x;
  EXPECT_EQ(fx.p.screens.current_screen, Screen::CommUtil);
  // With a switch unit present the selection starts there; the single layout starts on Unit A
  // instead.
  EXPECT_EQ(fx.p.screens.sel_unit, Unit::Switch);
  EXPECT_EQ(fx.con().cursor_row(), 6);
  EXPECT_EQ(fx.con().cursor_col(), 18);
}

TEST(CommPage, SingleLayout) {
  ScreenFixture fx(false);
  fx.p.screens.current_screen = Screen::CommUtil;
  build_comm_screen(fx.p);
  EXPECT_EQ(fx.text(1, 16, 48), "SINGLE TRX-4400 CONFIGURATION - COMM/UTIL SCREEN");
  EXPECT_EQ(fx.text(4, 31, 19), "COMMUNICATION SETUP");
  EXPECT_EQ(fx.text(14, 59, 13), "   NOT IN USE");
  // Both cells hold values in the redundant layout: (6, 18) is where its cursor starts, and (6,
  // 71) follows the twelve characters of "Address   = " from column 59.
  EXPECT_FALSE(fx.con().cell(6, 18).text);
  EXPECT_FALSE(fx.con().cell(6, 71).text);
  EXPECT_EQ(fx.con().pixel(100, 181), 0);
  EXPECT_EQ(fx.con().pixel(430, 181), 0);
  EXPECT_EQ(fx.con().pixel(300, 181), 9);
  EXPECT_FALSE(mark_at(fx, 40, 47, 110));
  EXPECT_EQ(fx.p.screens.sel_unit, Unit::A);
  EXPECT_EQ(fx.con().cursor_row(), 6);
  EXPECT_EQ(fx.con().cursor_col(), 44);
}

}  // namespace
}  // namespace zeltra::test
