/*
 * Checks how changed field values reach the screen and which rules the field tables keep.
 * update_field stores a text and clears the field's shown flag when the text differs; a refresh
 * function then draws the fields of one unit whose flag is 0 and sets it to 1 again. The tests
 * rely on that flag to pick out what is drawn: they either leave the fresh tables undrawn, or mark
 * everything as shown and then change a few fields. Colours, trailing blanks, the cursor and the
 * selection are checked after the refresh.
 */
#include <gtest/gtest.h>

#include <string>

#include "screens/refresh.h"
#include "screens_fixture.h"
#include "state/fields.h"

namespace zeltra::test {
namespace {

// Makes the tables look fully drawn, so that a following refresh draws only what is updated
// afterwards. It has to run before update_field, since it would otherwise cover up the change that
// the test wants drawn.
void mark_all_shown(Program& p) {
  for (auto& f : p.screens.status_fields) f.shown = 1;
  for (auto& f : p.screens.preselect_fields) f.shown = 1;
  for (auto& f : p.screens.comm_fields) f.shown = 1;
}

struct StatusCase {
  int unit;
  int entry;
  const char* value;
  const char* cells;  // what the screen shows from the value's column on
  int colour;         // expected colour of the value's first cell
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StatusCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << "unit " << c.unit << " entry " << c.entry << " \"" << c.value << "\"";
}

class StatusRefresh : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusRefresh, DrawsValueInItsColourWithItsSuffix) {
  ScreenFixture fx;
  const StatusCase& c = GetParam();
  FieldDesc& f = status_field(fx.p, unit_no(c.unit), c.entry);
  // Something longer stood there before: the blanks must clear what the value does not.
  fx.con().set_text_position(f.row, f.col);
  // Seven characters are as many as the longest expected text below, "6175.0 " with its blank.
  fx.con().write_text("#######");
  mark_all_shown(fx.p);
  update_field(f, c.value);
  refresh_status_values(fx.p, unit_no(c.unit));
  // The expected text sets how many cells are compared, so its trailing blanks count: for "A   "
  // the three cells after the A must have lost their #.
  const std::string expected = c.cells;
  EXPECT_EQ(fx.text(f.row, f.col, static_cast<int>(expected.size())), expected);
  EXPECT_EQ(fx.colour(f.row, f.col), c.colour);
  // Drawing must set the flag again, or the same value would be drawn at every refresh.
  EXPECT_EQ(f.shown, 1);
}

constexpr int kAlarm = kStandardColours.alarm_colour;
constexpr int kSelect = kStandardColours.select_colour;
constexpr int kText = kStandardColours.text_colour;
constexpr int kDim = kStandardColours.dim_colour;

// Each row runs as a test of its own with a fresh fixture. The rows sample the entry ranges, which
// differ in blanks, suffix and colour: "N/A" gives "N/A V" in the text colour for entry 8 of the
// switch unit, but a dim "N/A  " without suffix for entry 13 of Unit B.
INSTANTIATE_TEST_SUITE_P(
    Ranges, StatusRefresh,
    ::testing::Values(
        // switch unit operating values: 4 blanks, N/A-dim on select
        StatusCase{0, 0, "A", "A   ", kSelect}, StatusCase{0, 4, "N/A", "N/A ", kDim},
        // switch unit voltages: plain text colour, " V" always
        StatusCase{0, 6, "24.1", "24.1 V", kText}, StatusCase{0, 8, "N/A", "N/A V", kText},
        // fault flags: 3 blanks, fault rule
        StatusCase{0, 10, "FLT", "FLT", kAlarm}, StatusCase{0, 19, "OK*", "OK*", kText},
        StatusCase{1, 14, "OK ", "OK ", kText}, StatusCase{2, 28, "N/A", "N/A", kDim},
        StatusCase{1, 20, "OK*", "OK*", kText},
        // transceiver operating values
        StatusCase{1, 0, "6175.0", "6175.0 ", kSelect}, StatusCase{2, 2, "N/A", "N/A    ", kDim},
        // temperatures and voltages: unit suffix, two blanks for N/A
        StatusCase{1, 6, "+25", "+25 C", kText}, StatusCase{1, 8, "N/A", "N/A  ", kDim},
        StatusCase{2, 9, "12.0", "12.0 V", kText}, StatusCase{2, 13, "N/A", "N/A  ", kDim}));

TEST(StatusRefresh, ShorterFrequencyLeavesNoStaleCharacter) {
  ScreenFixture fx;
  for (Unit unit : {Unit::A, Unit::B}) {
    FieldDesc& f = status_field(fx.p, unit, 0);
    update_field(f, "14250.0");
    refresh_status_values(fx.p, unit);
    // If the long value were not on the screen first, the check for a leftover seventh character
    // would prove nothing, so the test stops here.
    ASSERT_EQ(fx.text(f.row, f.col, 7), "14250.0");
    update_field(f, "6175.0");
    refresh_status_values(fx.p, unit);
    EXPECT_EQ(fx.text(f.row, f.col, 7), "6175.0 ") << "unit " << unit;
  }
}

TEST(StatusRefresh, NothingInvalidWritesNothingAndKeepsCursor) {
  ScreenFixture fx;
  // The first pass draws the initial values, as fresh fields start out not shown. Only the second
  // pass below has nothing to do.
  for (Unit unit : kUnits) refresh_status_values(fx.p, unit);
  fx.con().set_text_position(9, 37);
  // Taken after the cursor is placed, so that nothing but the second pass lies between the two
  // readings.
  const uint64_t before = fx.con().generation();
  for (Unit unit : kUnits) refresh_status_values(fx.p, unit);
  EXPECT_EQ(fx.con().generation(), before);
  EXPECT_EQ(fx.con().get_text_position().row, 9);
  EXPECT_EQ(fx.con().get_text_position().col, 37);
}

TEST(StatusRefresh, DrawingKeepsCursorAndRestoresTextColour) {
  ScreenFixture fx;
  fx.con().set_text_position(11, 37);
  mark_all_shown(fx.p);
  // One value is drawn in the alarm colour and one in the dim colour, so a refresh that left its
  // last colour set would be caught below.
  update_field(status_field(fx.p, Unit::A, 17), "FLT");
  update_field(status_field(fx.p, Unit::A, 3), "N/A");
  refresh_status_values(fx.p, Unit::A);
  EXPECT_EQ(fx.text(10, 49, 3), "FLT");
  EXPECT_EQ(fx.con().get_text_position().row, 11);
  EXPECT_EQ(fx.con().get_text_position().col, 37);
  EXPECT_EQ(fx.con().text_colour(), kStandardColours.text_colour);
  // Only the changed fields were drawn.
  EXPECT_FALSE(fx.con().cell(7, 49).text);
}

TEST(StatusRefresh, OnlyTheGivenUnitIsDrawn) {
  ScreenFixture fx;
  // No update is needed first: every field of Unit B is still waiting to be drawn, and so are
  // those of Unit A, which must stay that way.
  refresh_status_values(fx.p, Unit::B);
  EXPECT_EQ(fx.text(7, 61, 7), "XXXXX.X");
  EXPECT_FALSE(fx.con().cell(7, 35).text);
  EXPECT_EQ(status_field(fx.p, Unit::A, 0).shown, 0);
  EXPECT_EQ(status_field(fx.p, Unit::B, 0).shown, 1);
}

TEST(StatusRefresh, LcdSchemeUsesOnlyColoursFourteenAndFifteen) {
  ScreenFixture fx;
  // The scheme has to be in place before the refresh, which takes its colours from the program. A
  // fault and an "N/A" are added because they use colours of their own in the standard scheme.
  fx.p.core.colours = kLcdColours;
  update_field(status_field(fx.p, Unit::A, 14), "FLT");
  update_field(status_field(fx.p, Unit::A, 6), "N/A");
  for (Unit unit : kUnits) refresh_status_values(fx.p, unit);
  // Rows and columns count from 1 up to and including the limit. Cells without text are passed
  // over, as nothing was drawn there.
  for (int row = 1; row <= Console::kRows; ++row)
    for (int col = 1; col <= Console::kCols; ++col)
      if (fx.con().cell(row, col).text) {
        const int c = fx.colour(row, col);
        EXPECT_TRUE(c == palette::kYellow || c == palette::kWhite) << row << "," << col << " colour " << c;
      }
}

TEST(CommRefresh, SwitchUnitBlanksFiveAndStaysSelectColour) {
  ScreenFixture fx;
  fx.p.screens.current_screen = Screen::CommUtil;
  FieldDesc& lock = comm_field(fx.p, Unit::Switch, 4);
  fx.con().set_text_position(lock.row, lock.col);
  fx.con().write_text("#####");
  mark_all_shown(fx.p);
  // Two characters on five blanked cells leave three blanks, so all five # must be gone.
  update_field(lock, "N/");
  refresh_comm_values(fx.p, Unit::Switch);
  EXPECT_EQ(fx.text(lock.row, lock.col, 5), "N/   ");
  EXPECT_EQ(fx.colour(lock.row, lock.col), kStandardColours.select_colour);

  // For contrast, "N/A" in a transceiver's field does turn dim. The fields were marked as shown
  // above, so this is the only one of Unit A to be drawn.
  FieldDesc& unit_a = comm_field(fx.p, Unit::A, 5);
  update_field(unit_a, "N/A");
  refresh_comm_values(fx.p, Unit::A);
  EXPECT_EQ(fx.colour(unit_a.row, unit_a.col), kStandardColours.dim_colour);
}

TEST(PreselectRefresh, DrawsValuesAndKeepsSelectionAndCursor) {
  ScreenFixture fx;
  fx.p.screens.current_screen = Screen::Preselect;
  // The selection and the cursor are put in Unit A while Unit B is drawn, so a refresh that
  // borrowed either without putting it back would be noticed.
  fx.p.screens.sel_unit = Unit::A;
  fx.p.screens.sel_entry = 6;
  fx.con().set_text_position(13, 40);
  update_field(preselect_field(fx.p, Unit::B, 7), "N/A");
  refresh_preselect_values(fx.p, Unit::B);
  EXPECT_EQ(fx.text(6, 66, 4), "NO  ");
  EXPECT_EQ(fx.colour(6, 66), kStandardColours.select_colour);
  EXPECT_EQ(fx.text(15, 61, 3), "N/A");
  EXPECT_EQ(fx.colour(15, 61), kStandardColours.dim_colour);
  EXPECT_EQ(fx.text(8, 61, 7), "XXXXX.X");
  EXPECT_EQ(fx.colour(8, 61), kStandardColours.text_colour);
  EXPECT_EQ(fx.p.screens.sel_unit, Unit::A);
  EXPECT_EQ(fx.p.screens.sel_entry, 6);
  EXPECT_EQ(fx.con().get_text_position().row, 13);
  EXPECT_EQ(fx.con().get_text_position().col, 40);
  // Unit 0 is filler and never drawn.
  refresh_preselect_values(fx.p, Unit::Switch);
  EXPECT_FALSE(fx.con().cell(1, 1).text);
}

TEST(FieldRules, UpdateCutsToCapacityAndTracksShown) {
  ScreenFixture fx;
  FieldDesc& flag = status_field(fx.p, Unit::A, 14);  // "XXX": capacity 4
  // The capacity of 4 includes the terminating zero, so three characters remain: "FLT". The
  // changed text also clears the shown flag.
  update_field(flag, "FLT-and-more");
  EXPECT_STREQ(flag.value, "FLT");
  EXPECT_EQ(flag.shown, 0);
  flag.shown = 1;
  // The same text again is no change, so the flag stays set and the field is not drawn a second
  // time.
  update_field(flag, "FLT");
  EXPECT_EQ(flag.shown, 1);
  FieldDesc& empty = comm_field(fx.p, Unit::Switch, 7);
  update_field(empty, "ABC");
  EXPECT_STREQ(empty.value, "");
}

TEST(FieldRules, ClearFaultMarksClearsFaultFlagsAndInvalidates) {
  ScreenFixture fx;
  fx.p.screens.current_screen = Screen::Status;
  mark_all_shown(fx.p);
  // The mark is set on every field, not just on fault flags, so that clearing too many entries
  // fails as well as clearing too few.
  for (auto& f : fx.p.screens.status_fields) f.fault_latched = 1;
  clear_fault_marks(fx.p);
  // Only the fault flags lose their mark.
  for (Unit u : kUnits) {
    const EntryRange faults = u == Unit::Switch ? kSwitchFaultEntries : kUnitFaultEntries;
    for (int e = 0; e < kStatusEntries; ++e)
      EXPECT_EQ(status_field(fx.p, u, e).fault_latched, faults.holds(e) ? 0 : 1) << u << "/" << e;
  }
  // The whole status table is due for drawing again, including the fields whose mark was kept.
  for (const auto& f : fx.p.screens.status_fields) EXPECT_EQ(f.shown, 0);
}

// With all three tables marked as shown, only the table that belongs to current_screen may lose
// its flags.
TEST(FieldRules, InvalidatePageTouchesOnlyTheCurrentTable) {
  ScreenFixture fx;
  fx.p.screens.current_screen = Screen::Preselect;
  mark_all_shown(fx.p);
  invalidate_page(fx.p);
  EXPECT_EQ(preselect_field(fx.p, Unit::A, 0).shown, 0);
  EXPECT_EQ(preselect_field(fx.p, Unit::B, 17).shown, 0);
  EXPECT_EQ(status_field(fx.p, Unit::A, 0).shown, 1);
  EXPECT_EQ(comm_field(fx.p, Unit::A, 0).shown, 1);
}

}  // namespace
}  // namespace zeltra::test
