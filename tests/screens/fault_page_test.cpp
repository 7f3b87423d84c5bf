/*
 * Runs the fault log page on a file of known records and checks that the log's state and the
 * screen agree after the page's key functions are called. FaultPageFixture writes the file, loads
 * it and shows the page, in that order. Records are numbered from 1 at the oldest and listed
 * newest first, so moving down the list lowers the number. Each record's text carries the number
 * it was written with; a deletion renumbers the records above it but leaves their texts, which
 * shows which record is really selected.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "screens/fault_log.h"
#include "screens/fault_page.h"
#include "screens_fixture.h"

namespace zeltra::test {
namespace {

// List line n is on row kListTop + n - 1, so the fifteen lines take rows 7 to 21, above the key
// help on row 23.
constexpr int kListTop = 7;  // absolute row of list line 1

// A log of n records whose fault text names its number ("fault 7").
struct FaultPageFixture : ScreenFixture {
  explicit FaultPageFixture(int n, bool redundant = true) : ScreenFixture(redundant) {
    std::ofstream out("zeltra.flt");
    // The seconds are padded to two digits to keep the time at its eight characters; this gives
    // real times up to n = 59.
    for (int i = 1; i <= n; ++i)
      out << "12/01/26\t08:00:" << (i < 10 ? "0" : "") << i << "\tUnit A\tfault " << i << "\n";
    // The stream is still in scope when the file is opened again by name, so it must be closed
    // here, or the load could miss records still in its buffer.
    out.close();
    load_fault_log(p);
    show_fault_log_page(p);
  }

  FaultLog& log() { return p.screens.fault_log; }
  // The number shown on list line `line` (0 when the line is empty).
  int number_on(int line) {
    // atoi gives 0 for blanks, which cannot be mistaken for a record, as the numbers start at 1.
    const std::string s = text(kListTop + line - 1, 5, 3);
    return std::atoi(s.c_str());
  }
  // Gives 0 when no line is highlighted. It goes through all fifteen lines instead of stopping at
  // the first hit, so that a highlight left behind on another line is reported as well.
  int highlighted_line() {
    int found = 0;
    for (int line = 1; line <= 15; ++line)
      if (con().cell(kListTop + line - 1, 5).text && colour(kListTop + line - 1, 5) == kStandardColours.select_colour) {
        EXPECT_EQ(found, 0) << "two highlighted lines";
        found = line;
      }
    return found;
  }
  // The row comes back counted from the top of the list, so it is compared with a list line as it
  // is, without kListTop.
  int cursor_line() { return con().get_text_position().row; }
  // Holds the five views of one selection together: number, record, cursor, highlight and the text
  // on the line. It works only while a record's number is still the one in its text, which a
  // deletion can change.
  void expect_selected(int number, int line) {
    EXPECT_EQ(log().fault_selected_number, number);
    // end() must not be dereferenced, so a failure here leaves the helper; the calling test goes
    // on.
    ASSERT_TRUE(log().fault_selected_entry != log().records.end());
    EXPECT_EQ(std::string(log().fault_selected_entry->fault_text), "fault " + std::to_string(number));
    EXPECT_EQ(cursor_line(), line);
    EXPECT_EQ(highlighted_line(), line);
    EXPECT_EQ(number_on(line), number);
    // Nine cells are read and cut to the expected length, "fault " being 6 and the digits the
    // rest: 7 for record 7, 8 for record 40. Whatever follows in the row is not compared.
    EXPECT_EQ(text(kListTop + line - 1, 44, 9).substr(0, 6 + std::to_string(number).size()),
              "fault " + std::to_string(number));
  }
};

TEST(FaultPage, ThreeRecordsNewestOnTopAndHighlighted) {
  FaultPageFixture fx(3);
  EXPECT_EQ(fx.text(1, 18, 43), "REDUNDANT CONFIGURATION - CURRENT FAULT LOG");
  EXPECT_EQ(fx.text(3, 22, 33), "Total number of stored faults = 3");
  EXPECT_EQ(fx.colour(3, 22), kStandardColours.alarm_colour);
  EXPECT_EQ(fx.text(5, 3, 7), "Fault #");
  EXPECT_EQ(fx.text(5, 55, 5), "Fault");
  EXPECT_EQ(fx.text(23, 4, 10), "<F8> - cle");
  EXPECT_EQ(fx.number_on(1), 3);
  EXPECT_EQ(fx.number_on(3), 1);
  EXPECT_EQ(fx.number_on(4), 0);
  EXPECT_EQ(fx.text(kListTop, 13, 8), "12/01/26");
  EXPECT_EQ(fx.text(kListTop, 23, 8), "08:00:03");
  EXPECT_EQ(fx.text(kListTop, 34, 6), "Unit A");
  fx.expect_selected(3, 1);
  EXPECT_EQ(fx.p.screens.current_screen, Screen::FaultLog);
  EXPECT_EQ(fx.con().pixel(85, 86), 9);  // a column box of the list
}

TEST(FaultPage, SingleConfigurationTitle) {
  FaultPageFixture fx(0, false);
  EXPECT_EQ(fx.text(1, 16, 49), "SINGLE TRX-4400 CONFIGURATION - CURRENT FAULT LOG");
  EXPECT_EQ(fx.text(kListTop, 44, 9), "No Faults");
  EXPECT_EQ(fx.text(3, 22, 33), "Total number of stored faults = 0");
}

TEST(FaultPage, TwentyRecordsPageAndScroll) {
  FaultPageFixture fx(20);
  EXPECT_EQ(fx.number_on(1), 20);
  EXPECT_EQ(fx.number_on(15), 6);
  for (int i = 0; i < 14; ++i) select_older_fault(fx.p);
  fx.expect_selected(6, 15);
  select_older_fault(fx.p);  // scrolls the list up by one line
  fx.expect_selected(5, 15);
  EXPECT_EQ(fx.log().fault_top_number, 19);
  EXPECT_EQ(fx.number_on(1), 19);
  EXPECT_EQ(fx.number_on(14), 6);
  EXPECT_EQ(fx.con().pixel(85, 86), 9);  // the frame is whole again after the scroll
  // Back up to the top and beyond: the list scrolls down again at line 1.
  for (int i = 0; i < 14; ++i) select_newer_fault(fx.p);
  fx.expect_selected(19, 1);
  select_newer_fault(fx.p);
  fx.expect_selected(20, 1);
  EXPECT_EQ(fx.number_on(2), 19);
  // Record 5 has dropped off the bottom again.
  EXPECT_EQ(fx.number_on(15), 6);
  EXPECT_EQ(fx.log().fault_top_number, 20);
}

// The records on screen, after the count on its line.
std::string view_range(FaultPageFixture& fx) {
  std::string s = fx.text(3, 22, 58);
  // Cuts the trailing blanks, so that a log without a range compares equal to the count alone.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

TEST(FaultPage, PagesMoveTheViewFifteenLinesKeepingTheHighlightsLine) {
  FaultPageFixture fx(40);
  EXPECT_EQ(view_range(fx), "Total number of stored faults = 40 records 26-40 of 40");
  select_older_fault(fx.p);
  select_older_fault(fx.p);  // record 38 on line 3
  page_older_faults(fx.p);
  fx.expect_selected(23, 3);
  EXPECT_EQ(fx.number_on(1), 25);
  EXPECT_EQ(fx.number_on(15), 11);
  EXPECT_EQ(view_range(fx), "Total number of stored faults = 40 records 11-25 of 40");
  // The last page is a whole page, records 15 to 1; on it the highlight goes to record 1.
  page_older_faults(fx.p);
  fx.expect_selected(13, 3);
  EXPECT_EQ(view_range(fx), "Total number of stored faults = 40 records 1-15 of 40");
  page_older_faults(fx.p);
  fx.expect_selected(1, 15);
  page_newer_faults(fx.p);
  fx.expect_selected(16, 15);
  EXPECT_EQ(fx.number_on(1), 30);
  page_newer_faults(fx.p);
  fx.expect_selected(26, 15);
  EXPECT_EQ(fx.number_on(1), 40);
  page_newer_faults(fx.p);
  fx.expect_selected(40, 1);
  EXPECT_EQ(fx.con().pixel(85, 86), 9);  // the frame stands after each page
}

TEST(FaultPage, EndShowsTheOldestAndHomeTheNewest) {
  FaultPageFixture fx(20);
  show_oldest_faults(fx.p);
  fx.expect_selected(1, 15);
  EXPECT_EQ(fx.number_on(1), 15);
  EXPECT_EQ(view_range(fx), "Total number of stored faults = 20 records 1-15 of 20");
  show_newest_faults(fx.p);
  fx.expect_selected(20, 1);
  EXPECT_EQ(view_range(fx), "Total number of stored faults = 20 records 6-20 of 20");
  // Scrolling line by line moves the range too.
  for (int i = 0; i < 15; ++i) select_older_fault(fx.p);
  EXPECT_EQ(view_range(fx), "Total number of stored faults = 20 records 5-19 of 20");
}

TEST(FaultPage, FewRecordsAndNoneAtAllPageInPlace) {
  FaultPageFixture few(3);
  // Three records fit on one page, so the view cannot move and the page keys take the highlight
  // straight to the last or first record.
  page_older_faults(few.p);
  few.expect_selected(1, 3);
  page_newer_faults(few.p);
  few.expect_selected(3, 1);
  show_oldest_faults(few.p);
  few.expect_selected(1, 3);
  EXPECT_EQ(view_range(few), "Total number of stored faults = 3 records 1-3 of 3");

  FaultPageFixture none(0);
  // The four functions have the same signature, which lets one list hold them. With no records the
  // count stands without a range behind it.
  for (auto key : {page_older_faults, page_newer_faults, show_oldest_faults, show_newest_faults}) {
    key(none.p);
    EXPECT_EQ(none.text(kListTop, 44, 9), "No Faults");
    EXPECT_EQ(view_range(none), "Total number of stored faults = 0");
  }
}

TEST(FaultPage, UpOnNewestAndDownOnOldestChangeNothing) {
  FaultPageFixture fx(3);
  select_newer_fault(fx.p);
  fx.expect_selected(3, 1);
  select_older_fault(fx.p);
  select_older_fault(fx.p);
  fx.expect_selected(1, 3);
  // Comparing the generation shows that the key left the console alone, where comparing text would
  // also accept the same picture drawn again.
  const uint64_t before = fx.con().generation();
  select_older_fault(fx.p);
  EXPECT_EQ(fx.con().generation(), before);
  fx.expect_selected(1, 3);
}

TEST(FaultPage, ClearSelectedOnTheBottomRecord) {
  FaultPageFixture fx(3);
  select_older_fault(fx.p);
  select_older_fault(fx.p);
  clear_selected_fault(fx.p);
  ASSERT_EQ(fx.log().records.size(), 2u);
  EXPECT_EQ(fx.text(3, 22, 33), "Total number of stored faults = 2");
  // The former record 2 is now record 1, one line higher, and highlighted.
  EXPECT_EQ(fx.log().fault_selected_number, 1);
  // expect_selected cannot be used here: this record is number 1 now but its text still says 2.
  EXPECT_STREQ(fx.log().fault_selected_entry->fault_text, "fault 2");
  EXPECT_EQ(fx.cursor_line(), 2);
  EXPECT_EQ(fx.highlighted_line(), 2);
  // Likewise the top line has number 2 beside the text "fault 3".
  EXPECT_EQ(fx.number_on(1), 2);
  EXPECT_EQ(fx.text(kListTop, 44, 7), "fault 3");
}

TEST(FaultPage, ClearSelectedInTheMiddleShowsTheNextOlder) {
  FaultPageFixture fx(3);
  select_older_fault(fx.p);  // record 2 on line 2
  clear_selected_fault(fx.p);
  EXPECT_EQ(fx.log().fault_selected_number, 1);
  EXPECT_STREQ(fx.log().fault_selected_entry->fault_text, "fault 1");
  EXPECT_EQ(fx.highlighted_line(), 2);
}

TEST(FaultPage, ClearSelectedOnTheOnlyRecord) {
  FaultPageFixture fx(1);
  clear_selected_fault(fx.p);
  EXPECT_TRUE(fx.log().records.empty());
  // end() stands for no selection, the same state as after loading a missing file.
  EXPECT_TRUE(fx.log().fault_selected_entry == fx.log().records.end());
  EXPECT_EQ(fx.log().fault_count, 0);
  EXPECT_EQ(fx.text(3, 22, 33), "Total number of stored faults = 0");
  EXPECT_EQ(fx.text(kListTop, 44, 9), "No Faults");
  EXPECT_EQ(fx.highlighted_line(), 0);
  // Nothing more to clear or move.
  clear_selected_fault(fx.p);
  // Nothing is selected now, so the moves have no record to start from and must leave the list as
  // it is.
  select_newer_fault(fx.p);
  select_older_fault(fx.p);
  EXPECT_TRUE(fx.log().records.empty());
}

TEST(FaultPage, ClearAllEmptiesListButNotTheFile) {
  FaultPageFixture fx(5);
  clear_all_faults(fx.p);
  EXPECT_TRUE(fx.log().records.empty());
  EXPECT_TRUE(fx.log().fault_selected_entry == fx.log().records.end());
  EXPECT_EQ(fx.text(3, 22, 33), "Total number of stored faults = 0");
  EXPECT_EQ(fx.text(kListTop, 44, 9), "No Faults");
  std::ifstream in("zeltra.flt");
  int lines = 0;
  for (std::string l; std::getline(in, l);) ++lines;
  // Clearing works on the list in memory; the file keeps its five records until a save.
  EXPECT_EQ(lines, 5);
  clear_all_faults(fx.p);
  EXPECT_EQ(fx.text(kListTop, 44, 9), "No Faults");
}

TEST(FaultPage, ClearSelectedAfterScrolling) {
  FaultPageFixture fx(20);
  for (int i = 0; i < 15; ++i) select_older_fault(fx.p);  // record 5 on line 15, top 19
  clear_selected_fault(fx.p);
  EXPECT_EQ(fx.log().fault_top_number, 18);
  EXPECT_EQ(fx.log().fault_selected_number, 4);
  EXPECT_STREQ(fx.log().fault_selected_entry->fault_text, "fault 4");
  EXPECT_EQ(fx.highlighted_line(), 15);
  EXPECT_EQ(fx.number_on(15), 4);
}

}  // namespace
}  // namespace zeltra::test
