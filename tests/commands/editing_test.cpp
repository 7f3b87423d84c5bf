/*
 * Checks how a field becomes the selected one and how its text reaches the edit buffers.
 * load_field() takes the value of the field named by page, unit and entry; select_first_field()
 * and next_unit_column() change that selection and move the cursor with it. The tests set the
 * selection by hand, call one function and compare buffers, selection and cursor, in both
 * redundant and single configurations where the columns differ.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "commands/editing.h"
#include "screens_fixture.h"
#include "state/edit_copies.h"
#include "state/fields.h"

namespace zeltra::test {
namespace {

TEST(LoadField, CopiesTheSelectedValueIntoAllThreeCopies) {
  ScreenFixture fx;
  struct Case {
    int screen, unit, entry;
    const char* want;
  };
  for (const Case& c : {Case{1, 1, 0, "XXXXX.X"}, Case{2, 2, 6, "NO  "}, Case{3, 2, 0, "XXX"},
                        Case{3, 0, 1, "XXXX "}}) {
    fx.p.screens.current_screen = screen_of_code(c.screen);
    fx.p.screens.sel_unit = unit_no(c.unit);
    fx.p.screens.sel_entry = c.entry;
    // Set away from 0, so that the reset by load_field() is visible.
    fx.p.commands.edit_ptr = 5;
    load_field(fx.p);
    EXPECT_STREQ(fx.p.commands.edit_base, c.want);
    EXPECT_STREQ(fx.p.commands.edit_buffer, c.want);
    EXPECT_STREQ(fx.p.commands.saved_field_text, c.want);
    EXPECT_EQ(fx.p.commands.edit_ptr, 0u);
  }
}

// The terminal page has no field to read, so edit_base is the source and overwrites the differing
// buffer.
TEST(LoadField, OtherPagesReloadFromTheBase) {
  ScreenFixture fx;
  fx.p.screens.current_screen = Screen::Terminal;
  std::strcpy(fx.p.commands.edit_base, "ABC");
  std::strcpy(fx.p.commands.edit_buffer, "something else");
  load_field(fx.p);
  EXPECT_STREQ(fx.p.commands.edit_buffer, "ABC");
  EXPECT_STREQ(fx.p.commands.saved_field_text, "ABC");
}

TEST(LoadField, UnterminatedValueStaysInsideTheBuffers) {
  ScreenFixture fx;
  FieldDesc& f = status_field(fx.p, Unit::A, 0);
  std::memset(f.value, 'Z', sizeof f.value);  // no terminator at all
  fx.p.screens.current_screen = Screen::Status;
  fx.p.screens.sel_unit = Unit::A;
  fx.p.screens.sel_entry = 0;
  load_field(fx.p);
  // The copy ends after eight characters and adds its own terminator, so it does not run on into
  // the memory behind the value.
  EXPECT_STREQ(fx.p.commands.edit_base, "ZZZZZZZZ");
  EXPECT_STREQ(fx.p.commands.edit_buffer, "ZZZZZZZZ");
}

struct FirstCase {
  int screen;
  bool redundant;
  int unit, row, col;
};

void PrintTo(const FirstCase& c, std::ostream* os) {
  *os << "screen " << c.screen << (c.redundant ? " redundant" : " single");
}

class FirstField : public ::testing::TestWithParam<FirstCase> {};

TEST_P(FirstField, HomeSelectsThePagesFirstField) {
  const FirstCase& c = GetParam();
  ScreenFixture fx(c.redundant);
  fx.p.screens.current_screen = screen_of_code(c.screen);
  // Unit, entry and position all start away from the expected values, so each must really be
  // reset.
  fx.p.screens.sel_unit = Unit::B;
  fx.p.screens.sel_entry = 6;
  fx.p.screens.edit_pos = 3;
  select_first_field(fx.p);
  EXPECT_EQ(fx.p.screens.sel_unit, unit_no(c.unit));
  EXPECT_EQ(fx.p.screens.sel_entry, 0);
  EXPECT_EQ(fx.p.screens.edit_pos, 1);
  EXPECT_EQ(fx.con().cursor_row(), c.row);
  EXPECT_EQ(fx.con().cursor_col(), c.col);
  EXPECT_STREQ(fx.p.commands.edit_buffer, selected_field(fx.p).value);
}

// Redundant pages 1 and 3 start in the switch column; page 2 starts at unit A in both
// configurations.
INSTANTIATE_TEST_SUITE_P(Pages, FirstField,
                         ::testing::Values(FirstCase{1, false, 1, 7, 35}, FirstCase{2, false, 1, 6, 40},
                                           FirstCase{3, false, 1, 6, 44}, FirstCase{1, true, 0, 7, 10},
                                           FirstCase{2, true, 1, 6, 40}, FirstCase{3, true, 0, 6, 18}));

TEST(NextUnitColumn, CyclesPerPageAndConfiguration) {
  struct Case {
    int screen;
    bool redundant;
    // The units reached by four calls in a row. From the switch, 1, 2, 0, 1 is one full round and
    // a step more; page 2 alternates between A and B, and a single setup stays on A.
    int units[4];
  };
  for (const Case& c : {Case{1, true, {1, 2, 0, 1}}, Case{3, true, {1, 2, 0, 1}},
                        Case{2, true, {2, 1, 2, 1}}, Case{1, false, {1, 1, 1, 1}},
                        Case{2, false, {1, 1, 1, 1}}}) {
    ScreenFixture fx(c.redundant);
    fx.p.screens.current_screen = screen_of_code(c.screen);
    fx.p.screens.sel_unit = c.screen == 2 || !c.redundant ? Unit::A : Unit::Switch;
    // Starts below the top entry, since a change of column must return to entry 0.
    fx.p.screens.sel_entry = c.screen == 2 ? 6 : 3;
    for (int want : c.units) {
      next_unit_column(fx.p);
      EXPECT_EQ(fx.p.screens.sel_unit, unit_no(want)) << "screen " << c.screen;
      EXPECT_EQ(fx.p.screens.sel_entry, 0);
      const FieldDesc& f = selected_field(fx.p);
      EXPECT_EQ(fx.con().cursor_col(), f.col);
    }
  }
}

}  // namespace
}  // namespace zeltra::test
