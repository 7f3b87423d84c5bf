/*
 * Checks how the selection moves between fields and how the edit cursor moves within one. The
 * expected order of each page is written out as a list of unit and entry pairs, and the selection
 * functions are stepped through that list forwards and then backwards. The program's screen state
 * carries the position from step to step, so a wrong step would spoil the ones after it. Further
 * tests follow the edit position around one field and count the cells that are blanked before a
 * redraw.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "screens/selection.h"
#include "screens_fixture.h"
#include "state/edit_copies.h"
#include "state/fields.h"

namespace zeltra::test {
namespace {

using Stop = std::pair<Unit, int>;  // unit, entry

// Six entries per unit give 18 stops in the redundant set-up and 6 in the single one. The order of
// the units is part of what is expected.
std::vector<Stop> status_cycle(bool redundant) {
  std::vector<Stop> v;
  for (Unit u : redundant ? std::vector<Unit>{Unit::Switch, Unit::A, Unit::B} : std::vector<Unit>{Unit::A})
    for (int e = 0; e <= 5; ++e) v.push_back({u, e});
  return v;
}
// Only the first entry of each group of six can be selected, which gives 6 stops or 3.
std::vector<Stop> preselect_cycle(bool redundant) {
  std::vector<Stop> v;
  for (Unit u : redundant ? std::vector<Unit>{Unit::A, Unit::B} : std::vector<Unit>{Unit::A})
    for (int e : {0, 6, 12}) v.push_back({u, e});
  return v;
}
// The switch unit adds five stops ahead of the eleven of each transceiver: 27 in the redundant
// set-up, 11 in the single one.
std::vector<Stop> comm_cycle(bool redundant) {
  std::vector<Stop> v;
  if (redundant)
    for (int e = 0; e <= 4; ++e) v.push_back({Unit::Switch, e});
  for (Unit u : redundant ? std::vector<Unit>{Unit::A, Unit::B} : std::vector<Unit>{Unit::A})
    for (int e = 0; e <= 10; ++e) v.push_back({u, e});
  return v;
}

struct CycleCase {
  int screen;
  bool redundant;
};

void PrintTo(const CycleCase& c, std::ostream* os) {
  *os << "screen " << c.screen << (c.redundant ? " redundant" : " single");
}

class SelectionCycle : public ::testing::TestWithParam<CycleCase> {};

// Down visits every selectable field once, in order, and comes back to the start; Up visits
// the same cycle backwards. The cursor always lands on the field's first character.
TEST_P(SelectionCycle, DownAndUpWalkThePageOrder) {
  const CycleCase& c = GetParam();
  ScreenFixture fx(c.redundant);
  const std::vector<Stop> cycle = c.screen == 1   ? status_cycle(c.redundant)
                                  : c.screen == 2 ? preselect_cycle(c.redundant)
                                                  : comm_cycle(c.redundant);
  ScreenState& s = fx.p.screens;
  s.current_screen = screen_of_code(c.screen);
  s.sel_unit = cycle[0].first;
  s.sel_entry = cycle[0].second;
  // The loop includes i = size, where the remainder is 0: with six stops, the sixth step must lead
  // back to the first one.
  for (std::size_t i = 1; i <= cycle.size(); ++i) {
    // Set to a position other than 1 before each step, so that the check at the end shows that the
    // move itself resets it.
    s.edit_pos = 3;
    select_next_field(fx.p);
    const Stop want = cycle[i % cycle.size()];
    // Stops at the first wrong field, as the later steps would only repeat the same offset.
    ASSERT_EQ(std::make_pair(s.sel_unit, s.sel_entry), want) << "down step " << i;
    const FieldDesc& f = screen_field(fx.p, screen_of_code(c.screen), want.first, want.second);
    EXPECT_EQ(fx.con().cursor_row(), f.row);
    EXPECT_EQ(fx.con().cursor_col(), f.col);
    EXPECT_EQ(s.edit_pos, 1);
  }
  // Continues from the first stop, where the way down ended. With six stops, i = 1 expects index 5
  // and i = 6 expects index 0.
  for (std::size_t i = 1; i <= cycle.size(); ++i) {
    select_previous_field(fx.p);
    const Stop want = cycle[(cycle.size() - i) % cycle.size()];
    ASSERT_EQ(std::make_pair(s.sel_unit, s.sel_entry), want) << "up step " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, SelectionCycle,
                         ::testing::Values(CycleCase{1, true}, CycleCase{1, false},
                                           CycleCase{2, true}, CycleCase{2, false},
                                           CycleCase{3, true}, CycleCase{3, false}));

TEST(EditCursor, RightAndLeftWrapAroundTheField) {
  ScreenFixture fx(true);
  ScreenState& s = fx.p.screens;
  s.current_screen = Screen::Status;
  s.sel_unit = Unit::Switch;
  s.sel_entry = 1;  // "ULM = " width 4 at (8, 10)
  cursor_to_field_start(fx.p);
  load_field(fx.p);
  struct Step {
    bool right;
    int pos;
    int col;
  };
  // Right may go one place past the four characters, to position 5 in column 14, and only then
  // wraps to 1. Left wraps from 1 to 4, the last character, and so skips that extra place.
  // edit_ptr counts from 0 and is one less than the position throughout.
  const Step steps[] = {{true, 2, 11}, {true, 3, 12}, {true, 4, 13}, {true, 5, 14},
                        {true, 1, 10}, {false, 4, 13}, {false, 3, 12}, {false, 2, 11},
                        {false, 1, 10}};
  for (const Step& st : steps) {
    if (st.right) {
      cursor_right(fx.p);
    } else {
      cursor_left(fx.p);
    }
    EXPECT_EQ(s.edit_pos, st.pos);
    EXPECT_EQ(fx.p.commands.edit_ptr, static_cast<std::size_t>(st.pos - 1));
    EXPECT_EQ(fx.con().cursor_col(), st.col);
    EXPECT_EQ(fx.con().cursor_row(), 8);
  }
}

TEST(FieldBlanking, CountsPerPage) {
  ScreenFixture fx(true);
  ScreenState& s = fx.p.screens;
  struct Case {
    int screen, unit, entry, blanks;
  };
  for (const Case& c : {Case{1, 1, 0, 4}, Case{2, 1, 1, 7}, Case{2, 2, 9, 3}, Case{2, 1, 16, 4},
                        Case{3, 1, 6, 4}}) {
    // The screen is emptied for each case, because the cells are counted by their text flag and
    // those of an earlier case would be counted too.
    fx.con().clear_screen();
    s.current_screen = screen_of_code(c.screen);
    s.sel_unit = unit_no(c.unit);
    s.sel_entry = c.entry;
    const FieldDesc& f = selected_field(fx.p);
    blank_field_for_redraw(fx.p);
    // Written blanks carry the text flag as well, so the count runs from the field's column to the
    // first untouched cell.
    int written = 0;
    while (fx.con().cell(f.row, f.col + written).text) ++written;
    EXPECT_EQ(written, c.blanks) << c.screen << "/" << c.entry;
    EXPECT_EQ(fx.con().cursor_col(), f.col);
    EXPECT_EQ(s.edit_pos, 1);
  }
  // The fault log has no field to edit, so both functions must leave the console untouched there.
  s.current_screen = Screen::FaultLog;
  const uint64_t before = fx.con().generation();
  blank_field_for_edit(fx.p);
  blank_field_for_redraw(fx.p);
  EXPECT_EQ(fx.con().generation(), before);
}

}  // namespace
}  // namespace zeltra::test
