/*
 * Draws pages on the fixture's console and reads rows 28 and 29 back, to pin down what the message
 * line and the alarm line show and for how long. BottomRows puts a status page up first, as a
 * message shown before there is a page is only kept for later. For the alarm line a test sets the
 * status fields, then calls draw_alarm_line and compares the row. Both lines are also read after a
 * page change, where clear_screen wipes them and the page's build call has to bring them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/alarm_line.h"
#include "screens/message_line.h"
#include "screens/pages.h"
#include "screens_fixture.h"
#include "state/fields.h"

namespace zeltra::test {
namespace {

// What row `r` shows, trailing blanks cut: cells without text read as blanks.
std::string shown_row(const Console& con, int r) {
  std::string s;
  for (int c = 1; c <= Console::kCols; ++c) {
    const Cell& cell = con.cell(r, c);
    s += cell.text ? static_cast<char>(cell.ch) : ' ';
  }
  // In a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string
  // is erased and the row reads as "".
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Row 28 and 29 below a drawn status page.
struct BottomRows : ScreenFixture {
  explicit BottomRows(bool redundant = true) : ScreenFixture(redundant) { build_status_screen(p); }
  std::string row(int r) { return shown_row(con(), r); }
  // Stricter than row() == "": blanks written as text also read as "", while here they count as
  // text. It tells an emptied row from one painted over with spaces.
  bool row_has_text(int r) {
    for (int c = 1; c <= Console::kCols; ++c)
      if (con().cell(r, c).text) return true;
    return false;
  }
  // Turns a fault flag to FLT as a fault reply does.
  void fault(Unit unit, int entry) {
    // The text in the status field is what makes the fault stand; the order of the calls that
    // follow it, from fault to fault, is the order the newest-first listing is checked against.
    set_field_text(status_field(p, unit, entry), "FLT");
    fault_now_standing(p, unit, entry);
  }
};

TEST(MessageLine, ANextKeyMessageStandsInItsColourUntilTheNextKey) {
  BottomRows fx;
  const TextPos before = fx.con().get_text_position();
  // With no fourth argument the message ends at the next key; MessageEnd::Cleared asks for the
  // other kind.
  show_message(fx.p, "NO ANSWER UCF", fx.p.core.colours.alarm_colour);
  EXPECT_EQ(fx.row(28), "NO ANSWER UCF");
  EXPECT_EQ(fx.colour(28, 1), fx.p.core.colours.alarm_colour);
  // The operator's cursor and the page's colour are where they were.
  EXPECT_EQ(fx.con().get_text_position().row, before.row);
  EXPECT_EQ(fx.con().get_text_position().col, before.col);
  EXPECT_EQ(fx.con().text_colour(), fx.p.core.colours.text_colour);

  message_key_arrived(fx.p);
  EXPECT_EQ(fx.row(28), "");
  EXPECT_FALSE(fx.row_has_text(28));
  EXPECT_FALSE(message_shown(fx.p));
}

TEST(MessageLine, AClearedMessageOutlivesKeysAndPageChangesUntilCleared) {
  BottomRows fx;
  show_message(fx.p, "EDIT UCF: Enter sends, Esc cancels", fx.p.core.colours.select_colour,
               MessageEnd::Cleared);
  message_key_arrived(fx.p);
  EXPECT_EQ(fx.row(28), "EDIT UCF: Enter sends, Esc cancels");
  // This wipes row 28 too, so the text found below can only come from build_comm_screen drawing
  // the kept message again.
  fx.con().clear_screen();
  fx.p.screens.current_screen = Screen::CommUtil;
  build_comm_screen(fx.p);
  EXPECT_EQ(fx.row(28), "EDIT UCF: Enter sends, Esc cancels");
  EXPECT_EQ(fx.colour(28, 1), fx.p.core.colours.select_colour);
  clear_message(fx.p);
  EXPECT_FALSE(fx.row_has_text(28));
}

TEST(MessageLine, ANewMessageReplacesTheOldOneWholeAndALongOneIsCutToTheRow) {
  BottomRows fx;
  show_message(fx.p, std::string(100, 'x'), fx.p.core.colours.alarm_colour);
  EXPECT_EQ(fx.row(28), std::string(80, 'x'));
  EXPECT_EQ(fx.row(29), "");  // nothing ran over into the alarm line
  show_message(fx.p, "short", fx.p.core.colours.text_colour);
  // Five letters replace eighty, so an x left over from the old message would show behind them.
  EXPECT_EQ(fx.row(28), "short");
}

TEST(MessageLine, NothingIsDrawnBeforeTheFirstPage) {
  ScreenFixture fx;
  show_message(fx.p, "too early", fx.p.core.colours.alarm_colour);
  EXPECT_EQ(shown_row(fx.con(), 28), "");
  build_status_screen(fx.p);  // the message is kept and comes with the page
  EXPECT_EQ(shown_row(fx.con(), 28), "too early");
}

struct AlarmCase {
  const char* name;
  bool redundant;
  std::vector<std::pair<int, int>> faults;  // (unit, entry) in the order they come
  std::string line;
};

// GoogleTest finds this overload by its name and prints the case's name in a failure instead of
// the raw bytes of the struct.
void PrintTo(const AlarmCase& c, std::ostream* os) { *os << c.name; }

class AlarmLineText : public ::testing::TestWithParam<AlarmCase> {};

TEST_P(AlarmLineText, ListsTheStandingFaultsNewestFirst) {
  const AlarmCase& c = GetParam();
  BottomRows fx(c.redundant);
  for (auto [unit, entry] : c.faults) fx.fault(unit_no(unit), entry);
  draw_alarm_line(fx.p);
  EXPECT_EQ(fx.row(29), c.line);
  // An empty line has no text in its first cell, so there is no colour to check.
  if (!c.line.empty()) {
    EXPECT_EQ(fx.colour(29, 1), fx.p.core.colours.alarm_colour);
  }
}

// A fault takes 17 columns and two blanks part it from the next, so three take 55 and "  +3 more"
// brings the line to 64. A fourth would reach 74, and with "  +2 more" 83, past the 80 columns;
// hence three are named and three counted. The case names become part of the test names, which may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlarmLineText,
    ::testing::Values(
        AlarmCase{"nothing_stands", true, {}, ""},
        AlarmCase{"one_transceiver_fault", true, {{2, 19}}, "FAULT  UNIT B HPA"},
        AlarmCase{"label_blanks_dropped", true, {{1, 15}}, "FAULT  UNIT A UL"},
        AlarmCase{"newest_first", true, {{0, 12}, {1, 20}, {2, 14}},
                  "FAULT  UNIT B RST  FAULT  UNIT A LNA  FAULT  SWU P05"},
        AlarmCase{"single_setup", false, {{1, 19}}, "FAULT  UNIT A HPA"},
        AlarmCase{"more_than_fit",
                  true,
                  {{1, 14}, {1, 15}, {1, 16}, {1, 17}, {1, 18}, {1, 19}},
                  "FAULT  UNIT A HPA  FAULT  UNIT A P12  FAULT  UNIT A PS5  +3 more"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AlarmLine, AFaultGoneButLatchedNoLongerStandsAndTheLineIsDrawnAgainWithEachPage) {
  BottomRows fx;
  fx.fault(Unit::A, 19);
  fx.fault(Unit::B, 20);
  draw_alarm_line(fx.p);
  // The changed text alone takes the fault off the line. Unit B's fault was the newer one and
  // stood first, so Unit A's has to move up to column 1.
  set_field_text(status_field(fx.p, Unit::B, 20), "OK*");
  draw_alarm_line(fx.p);
  EXPECT_EQ(fx.row(29), "FAULT  UNIT A HPA");
  fx.con().clear_screen();
  fx.p.screens.current_screen = Screen::Preselect;
  build_preselect_screen(fx.p);
  EXPECT_EQ(fx.row(29), "FAULT  UNIT A HPA");
  set_field_text(status_field(fx.p, Unit::A, 19), "OK*");
  draw_alarm_line(fx.p);
  // With the last fault gone the row must hold no text at all, not even blanks.
  EXPECT_FALSE(fx.row_has_text(29));
}

}  // namespace
}  // namespace zeltra::test
