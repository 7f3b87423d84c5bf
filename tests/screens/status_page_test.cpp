/*
 * Builds the status page and compares headings, labels, values, marks and frames with fixed
 * positions for the redundant and the single configuration. Two helpers do the comparing: one
 * takes a list of texts with their places and colours, the other checks a mark pixel by pixel. The
 * tests also check what the build leaves behind for the keyboard code, namely the selected field,
 * the cursor and the shown flags. A last test builds the page twice to show that the values come
 * from the field tables and not from the screen.
 */
#include <gtest/gtest.h>

#include <string>

#include "screens/pages.h"
#include "screens_fixture.h"
#include "state/fields.h"

namespace zeltra::test {
namespace {

struct TextAt {
  int row;
  int col;
  const char* text;
  int colour;
};

// The length of each expected text decides how many cells are read, so blanks inside the quotes
// are compared too. The colour is checked at the first cell only.
void expect_texts(ScreenFixture& fx, std::initializer_list<TextAt> texts) {
  for (const TextAt& t : texts) {
    const int len = static_cast<int>(std::string(t.text).size());
    EXPECT_EQ(fx.text(t.row, t.col, len), t.text) << "at (" << t.row << ", " << t.col << ")";
    EXPECT_EQ(fx.colour(t.row, t.col), t.colour) << t.text;
  }
}

// A mark is exactly the pixels x1..x2 on line y in the mark colour.
void expect_mark(ScreenFixture& fx, int x1, int x2, int y) {
  // Taken from the program's current scheme, so the helper follows whatever colours the test has
  // chosen.
  const int mark = fx.p.core.colours.mark_colour;
  for (int x = x1; x <= x2; ++x) EXPECT_EQ(fx.con().pixel(x, y), mark) << x << "," << y;
  // The pixels on both sides must differ, so a mark that is too wide fails as well.
  EXPECT_NE(fx.con().pixel(x1 - 1, y), mark) << x1 - 1 << "," << y;
  EXPECT_NE(fx.con().pixel(x2 + 1, y), mark) << x2 + 1 << "," << y;
}

TEST(StatusPage, RedundantLayout) {
  ScreenFixture fx(true);
  build_status_screen(fx.p);
  // Labels such as "ULS = " are six characters long, so a value starts six columns after its
  // label: 4 gives 10, 17 gives 23, 29 gives 35, 55 gives 61 and 69 gives 75. When a label moves,
  // its value must move with it.
  expect_texts(fx, {
                       {1, 20, "REDUNDANT CONFIGURATION - STATUS SCREEN", 15},
                       {2, 7, "No Communication", 15},
                       {2, 29, "UNIT A: No Communication", 15},
                       {2, 55, "UNIT B: No Communication", 15},
                       {26, 1, "<F1> - Status scrn, <F2> - Pre-Selects, <F3> - Comm. scrn, <F4> - Terminal Mode", 15},
                       {27, 12, "<F5> - Fault Log, <F6> - Clear faults, <F7> - Exit program", 15},
                       // headings of the three panels
                       {4, 4, "OPERATING", 7}, {5, 6, "STATUS", 7}, {4, 19, "FAULT", 7},
                       {14, 3, "MAINTENANCE", 7}, {4, 30, "OPERATING", 7}, {15, 32, "STATUS", 7},
                       {4, 71, "FAULT", 7}, {14, 55, "MAINTENANCE", 7}, {15, 58, "STATUS", 7},
                       // labels: selectable ones in the select colour
                       {7, 4, "ULS = ", 14}, {12, 4, "ASB = ", 14}, {17, 4, "XVA = ", 15},
                       {16, 17, "DLS = ", 15}, {7, 29, "UCF = ", 14}, {12, 29, "SEL = ", 14},
                       {24, 29, "TIV = ", 15}, {21, 43, "ITM = ", 15}, {8, 55, " RF = ", 14},
                       {7, 69, "RST = ", 15},
                       // initial values in their colours, with suffixes
                       {7, 10, "X  ", 14}, {8, 10, "XXXX", 14}, {17, 10, "XX.X V", 15},
                       {19, 10, "X.X V", 15}, {7, 23, "XXX", 15}, {7, 35, "XXXXX.X", 14},
                       {17, 35, "+XX C", 15}, {20, 35, "XX.X V", 15}, {14, 75, "XXX", 15},
                       {24, 61, "XX.X V", 15},
                   });
  // The positions fit columns of 8 and rows of 16 pixels: x = 8 x (column - 1) and y = 16 x (row -
  // 1) + 14. Row 7 and column 4, the U of "ULS = ", give y 110 and x 24.
  for (int y : {110, 126, 142, 158}) expect_mark(fx, 24, 31, y);
  expect_mark(fx, 232, 239, 126);
  expect_mark(fx, 224, 231, 190);
  // " RF = " starts with a blank in column 55, so the mark belongs to column 56: 8 x 55 = 440.
  expect_mark(fx, 440, 447, 126);
  expect_mark(fx, 432, 439, 190);
  // Frame corners of the outer border and the panels.
  for (auto [x, y] : {std::pair{0, 35}, {639, 392}, {4, 39}, {211, 388}, {216, 39}, {421, 388},
                      {426, 39}, {635, 388}})
    EXPECT_EQ(fx.con().pixel(x, y), 9) << x << "," << y;

  // The test never sets current_screen itself, so the build function must have done it.
  EXPECT_EQ(fx.p.screens.current_screen, Screen::Status);
  EXPECT_EQ(fx.p.screens.sel_unit, Unit::Switch);
  EXPECT_EQ(fx.p.screens.sel_entry, 0);
  EXPECT_EQ(fx.p.screens.edit_pos, 1);
  EXPECT_EQ(fx.con().cursor_row(), 7);
  EXPECT_EQ(fx.con().cursor_col(), 10);
  // Many values are drawn in other colours; the text colour has to be back in force for whatever
  // is written next.
  EXPECT_EQ(fx.con().text_colour(), kStandardColours.text_colour);
  for (const auto& f : fx.p.screens.status_fields) {
    // Rows count from 1, so an entry with row 0 has no place on the screen and need not be marked
    // as shown.
    if (f.row > 0) {
      EXPECT_EQ(f.shown, 1) << f.label;
    }
  }
}

TEST(StatusPage, SingleLayoutUsesOnlyTheMiddlePanel) {
  ScreenFixture fx(false);
  build_status_screen(fx.p);
  expect_texts(fx, {
                       {1, 18, "SINGLE TRX-4400 CONFIGURATION - STATUS SCREEN", 15},
                       {2, 7, "  Not In Use", 7},
                       {2, 29, "UNIT A: No Communication", 15},
                       {2, 55, "      Not In Use", 7},
                       {11, 8, "  REDUNDANT   ", 7},
                       {13, 8, "CONTROLLER NOT", 7},
                       {15, 8, "   IN USE  ", 7},
                       {12, 59, "TRX-4400, UNIT B", 7},
                       {14, 59, "   NOT IN USE", 7},
                       {4, 30, "OPERATING", 7},
                       {7, 29, "UCF = ", 14},
                       {7, 35, "XXXXX.X", 14},
                   });
  // Nothing of unit 0 or unit 2: no labels, values or headings there.
  EXPECT_EQ(fx.text(7, 4, 9), std::string(9, ' '));
  // These cells hold a value of the switch unit, a value of Unit B and a heading of Unit B in the
  // redundant layout. They must never have been written, not even with blanks.
  EXPECT_FALSE(fx.con().cell(7, 10).text);
  EXPECT_FALSE(fx.con().cell(7, 61).text);
  EXPECT_FALSE(fx.con().cell(4, 56).text);
  // The first pixels of two marks that the redundant layout has in the outer panels.
  EXPECT_EQ(fx.con().pixel(24, 110), 0);
  EXPECT_EQ(fx.con().pixel(440, 126), 0);
  expect_mark(fx, 232, 239, 126);
  // All three panels are framed in both configurations.
  EXPECT_EQ(fx.con().pixel(4, 39), 9);
  EXPECT_EQ(fx.con().pixel(426, 39), 9);

  // The redundant page starts on the switch unit, which has no fields here, so the first field of
  // Unit A takes its place.
  EXPECT_EQ(fx.p.screens.sel_unit, Unit::A);
  EXPECT_EQ(fx.con().cursor_row(), 7);
  EXPECT_EQ(fx.con().cursor_col(), 35);
}

TEST(StatusPage, LcdSchemeShowsMarksInItsSelectColour) {
  ScreenFixture fx(true);
  // The scheme must be set before the build, since the marks are drawn with the colours in force
  // at that moment.
  fx.p.core.colours = kLcdColours;
  build_status_screen(fx.p);
  // Both pixels are the left ends of marks that the redundant layout test checks in full.
  EXPECT_EQ(fx.con().pixel(24, 110), kLcdColours.select_colour);
  EXPECT_EQ(fx.con().pixel(232, 126), kLcdColours.select_colour);
}

TEST(StatusPage, RebuildShowsLastKnownValues) {
  ScreenFixture fx(true);
  build_status_screen(fx.p);
  // Only the table changes here; no refresh runs, so the new value can reach the screen through
  // the second build alone.
  update_field(status_field(fx.p, Unit::B, 19), "FLT");
  fx.con().clear_screen();
  // Works on the table of the current page, which the first build made the status page. The
  // emptied screen no longer matches the shown flags, so they have to be cleared.
  invalidate_page(fx.p);
  build_status_screen(fx.p);
  EXPECT_EQ(fx.text(12, 75, 3), "FLT");
  EXPECT_EQ(fx.colour(12, 75), kStandardColours.alarm_colour);
}

}  // namespace
}  // namespace zeltra::test
