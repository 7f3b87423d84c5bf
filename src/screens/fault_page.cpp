/*
 * Shows the fault records fifteen lines at a time and moves the highlight, pages through them or
 * deletes them. Records are numbered from 1 at the front of the list and shown in falling order.
 * The top number, the selected number, the selected iterator and the cursor must agree: the
 * cursor's row is top minus selected plus one. Single steps repaint two lines and scroll if
 * needed; paging and deleting redraw the whole page and then set the selection again, since
 * listing moves it to the top record.
 */
#include "screens/fault_page.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "screens/bottom_rows.h"
#include "screens/console.h"
#include "screens/fault_log.h"
#include "screens/furniture.h"

namespace zeltra {

namespace {

constexpr int kListTop = 7;
constexpr int kListBottom = 21;
constexpr int kListLines = kListBottom - kListTop + 1;
// The count line, in the count box that ends at column 79.
constexpr int kCountRow = 3;
constexpr int kCountCol = 22;
constexpr int kCountLastCol = 79;

using Iter = std::list<FaultRecord>::iterator;


// Record number n (1-based) walking from the head; the head for 0 or past the end.
Iter record_number(FaultLog& log, int n) {
  if (n <= 0) return log.records.end();
  Iter it = log.records.begin();
  for (int i = 1; i < n && it != log.records.end(); ++i) ++it;
  return it;
}

// One list line on the cursor's row in the current colour; the cursor stays put.
void write_list_line(Program& p, int number, const FaultRecord& r) {
  Console& c = con(p);
  const int row = c.get_text_position().row;
  write_at(p, row, 5, std::to_string(number));
  write_at(p, row, 13, r.date);
  write_at(p, row, 23, r.time);
  write_at(p, row, 34, r.equipment);
  write_at(p, row, 44, r.fault_text);
  c.set_text_position(row, 5);
}

// Rewrites the selected record on whatever row the cursor is on, so the cursor must already stand
// on that record's line.
void show_selected(Program& p, int colour) {
  FaultLog& log = p.screens.fault_log;
  if (log.fault_count == 0 || log.fault_selected_entry == log.records.end()) return;
  Console& c = con(p);
  const TextPos kept = c.get_text_position();
  c.set_text_colour(colour);
  write_list_line(p, log.fault_selected_number, *log.fault_selected_entry);
  c.set_text_colour(p.core.colours.text_colour);
  c.set_text_position(kept.row, kept.col);
}

// Which records the list shows, after the count on its line: "records 16-30 of 1279", without
// " of 1279" where the whole does not fit before the box's edge (the count stands just before
// it). Blanks to the edge behind it, so that a shorter text leaves nothing of a longer one.
void show_view_range(Program& p) {
  const FaultLog& log = p.screens.fault_log;
  char count[48];
  const int count_len = std::snprintf(count, sizeof count, "Total number of stored faults = %i",
                                      log.fault_count);
  const int col = kCountCol + count_len + 1;
  const int room = kCountLastCol - col + 1;
  if (room <= 0) return;
  std::string range;
  if (log.fault_count > 0) {
    const int top = log.fault_top_number;
    // A full page ends 14 below its top, so top 30 gives 16; a top of 7 is held at 1.
    const int bottom = top - kListLines + 1 > 1 ? top - kListLines + 1 : 1;
    range = "records " + std::to_string(bottom) + "-" + std::to_string(top);
    const std::string whole = range + " of " + std::to_string(log.fault_count);
    // With 1279 faults the count takes 36 characters, so the range starts at column 59 and has 21.
    // "records 16-30 of 1279" just fits; "records 1265-1279 of 1279" needs 25 and loses its total.
    if (static_cast<int>(whole.size()) <= room) range = whole;
  }
  range.resize(static_cast<std::size_t>(room), ' ');
  // The text window covers only the list by now, so this line has to be addressed by screen row.
  write_at_absolute(p, kCountRow, col, range, p.core.colours.text_colour);
}

void highlight(Program& p) { show_selected(p, p.core.colours.select_colour); }
void unhighlight(Program& p) { show_selected(p, p.core.colours.text_colour); }

void build_fault_page(Program& p) {
  Console& c = con(p);
  const Colours& colours = p.core.colours;
  c.set_text_colour(colours.text_colour);
  draw_fault_page_frame(p);
  draw_title(p, "REDUNDANT CONFIGURATION - CURRENT FAULT LOG", 18,
             "SINGLE TRX-4400 CONFIGURATION - CURRENT FAULT LOG", 16);
  char count[48];
  std::snprintf(count, sizeof count, "Total number of stored faults = %i",
                p.screens.fault_log.fault_count);
  write_at(p, kCountRow, kCountCol, count, colours.alarm_colour);
  write_at(p, 23, 4, "<F8> - clear SELECTED fault data.      Up Arrow - select next entry.");
  write_at(p, 24, 4, "<F9> - clear ALL stored fault data.    Dn Arrow - select previous entry.");
  write_at(p, 5, 3, "Fault #");
  write_at(p, 5, 15, "Date");
  write_at(p, 5, 25, "Time");
  write_at(p, 5, 33, "Equipment");
  write_at(p, 5, 55, "Fault");
  draw_menu_lines(p);
  // Set after the headings and help lines, which use screen rows; from here on row 1 means the
  // first list line.
  c.set_text_window(kListTop, 1, kListBottom, 79);
  c.set_text_position(1, 5);
  p.screens.current_screen = Screen::FaultLog;
  p.link.tx_buffer[0] = '\0';
  draw_bottom_rows(p);
}

void list_records(Program& p) {
  Console& c = con(p);
  FaultLog& log = p.screens.fault_log;
  if (log.records.empty()) {
    write_at(p, 1, 44, "No Faults");
    c.set_text_position(2, 1);
    return;
  }
  // The selection moves to the top record here; a caller that wants another one has to look it up
  // again afterwards.
  log.fault_selected_entry = record_number(log, log.fault_top_number);
  if (log.fault_selected_entry == log.records.end()) return;
  c.set_text_position(1, 5);
  Iter it = log.fault_selected_entry;
  int number = log.fault_top_number;
  for (int line = 1; line <= kListLines; ++line, --number) {
    c.set_text_position(line, 5);
    write_list_line(p, number, *it);
    // Record 1 ends a short page, and stepping back from the front of the list would be undefined.
    if (it == log.records.begin()) break;
    --it;
  }
  c.set_text_position(1, 5);
}

void rebuild_page(Program& p) {
  con(p).clear_screen();
  count_faults(p);
  build_fault_page(p);
  list_records(p);
  show_view_range(p);
}

// The list from record `top` down, record `selected` (one of its lines) highlighted.
void show_view(Program& p, int top, int selected) {
  FaultLog& log = p.screens.fault_log;
  log.fault_top_number = top;
  log.fault_selected_number = selected;
  rebuild_page(p);
  con(p).set_text_position(top - selected + 1, 5);
  log.fault_selected_entry = record_number(log, selected);
  highlight(p);
}

}  // namespace

void draw_fault_page_frame(Program& p) {
  Console& c = con(p);
  const int w = p.screens.width;
  const int h = p.screens.height;
  c.set_draw_colour(p.core.colours.frame_colour);
  // These are outlines only, so the frame can be drawn again over a filled list without wiping its
  // text.
  c.rectangle(false, 0, 17, w - 1, h - 88);
  c.rectangle(false, 4, 21, w - 5, h / 8 - 10);
  c.rectangle(false, 4, h / 8 - 6, w - 5, h / 7 + 14);
  c.rectangle(false, 4, h / 7 + 18, w - 5, 11 * h / 16 + 10);
  c.rectangle(false, 4, 11 * h / 16 + 14, w - 5, h - 92);
  c.rectangle(false, 85, h / 8 - 6, 170, h / 7 + 14);
  c.rectangle(false, 250, h / 8 - 6, 330, h / 7 + 14);
  c.rectangle(false, 85, h / 7 + 18, 170, 11 * h / 16 + 10);
  c.rectangle(false, 250, h / 7 + 18, 330, 11 * h / 16 + 10);
}

void show_fault_log_page(Program& p) {
  FaultLog& log = p.screens.fault_log;
  con(p).clear_screen();
  count_faults(p);
  log.fault_top_number = log.fault_count;
  log.fault_selected_number = log.fault_count;
  build_fault_page(p);
  list_records(p);
  show_view_range(p);
  // Top and selected number are equal here, so the record and cursor row that list_records left
  // are already the right ones.
  highlight(p);
}

void page_older_faults(Program& p) {
  const FaultLog& log = p.screens.fault_log;
  if (log.fault_count == 0) return;
  const int line = log.fault_top_number - log.fault_selected_number;  // 0 for the first
  // The lowest top that still fills the page, or the count itself when there are fewer than 15
  // records.
  const int last_top = std::min(log.fault_count, kListLines);
  if (log.fault_top_number <= last_top) {
    show_view(p, last_top, 1);  // the last page already: the highlight to the oldest
    return;
  }
  // The highlight keeps its line. With 40 faults, top 40 and selected 38 become 25 and 23, then 15
  // and 13, since the top stops at 15; the next call selects record 1.
  const int top = std::max(log.fault_top_number - kListLines, last_top);
  show_view(p, top, std::max(top - line, 1));
}

void page_newer_faults(Program& p) {
  const FaultLog& log = p.screens.fault_log;
  if (log.fault_count == 0) return;
  const int line = log.fault_top_number - log.fault_selected_number;
  if (log.fault_top_number >= log.fault_count) {
    show_view(p, log.fault_count, log.fault_count);  // the first page: to the newest
    return;
  }
  // Near the newest end the step is shortened: with 40 faults, top 30 goes to 40 and not 45.
  const int top = std::min(log.fault_top_number + kListLines, log.fault_count);
  show_view(p, top, std::max(top - line, 1));
}

void show_newest_faults(Program& p) {
  const FaultLog& log = p.screens.fault_log;
  if (log.fault_count > 0) show_view(p, log.fault_count, log.fault_count);
}

void show_oldest_faults(Program& p) {
  const FaultLog& log = p.screens.fault_log;
  if (log.fault_count > 0) show_view(p, std::min(log.fault_count, kListLines), 1);
}

void select_newer_fault(Program& p) {
  FaultLog& log = p.screens.fault_log;
  Console& c = con(p);
  if (log.fault_selected_number >= log.fault_count) return;
  if (log.fault_selected_entry == log.records.end()) return;
  auto next = std::next(log.fault_selected_entry);
  if (next == log.records.end()) return;
  const TextPos at = c.get_text_position();
  // Must run before the entry, its number or the cursor changes, as it repaints the old line from
  // all three.
  unhighlight(p);
  log.fault_selected_entry = next;
  ++log.fault_selected_number;
  if (at.row > 1) {
    c.set_text_position(at.row - 1, at.col);
    highlight(p);
  } else {
    // The selection is on the first line, so the list moves down one and the newer record is
    // written on the line this opens.
    c.scroll_text_window(-1);
    ++log.fault_top_number;
    highlight(p);
    // The column lines run through the list area, so the scroll breaks them and they are drawn
    // again.
    draw_fault_page_frame(p);
    show_view_range(p);
  }
}

void select_older_fault(Program& p) {
  FaultLog& log = p.screens.fault_log;
  Console& c = con(p);
  if (log.records.empty() || log.fault_selected_number <= 1) return;
  if (log.fault_selected_entry == log.records.end() ||
      log.fault_selected_entry == log.records.begin())
    return;
  const TextPos at = c.get_text_position();
  unhighlight(p);
  --log.fault_selected_entry;
  --log.fault_selected_number;
  if (at.row < kListLines) {
    c.set_text_position(at.row + 1, at.col);
    highlight(p);
  } else {
    c.scroll_text_window(+1);
    --log.fault_top_number;
    highlight(p);
    draw_fault_page_frame(p);
    show_view_range(p);
  }
}

void clear_selected_fault(Program& p) {
  FaultLog& log = p.screens.fault_log;
  Console& c = con(p);
  if (log.records.empty() || log.fault_selected_entry == log.records.end()) return;
  log.records.erase(log.fault_selected_entry);
  // The file still holds the erased record, so save_new_faults must replace it whole when it next
  // has something to write, not append.
  log.file_matches = false;
  // The erased iterator is invalid, and list_records does not replace it when the list is now
  // empty.
  log.fault_selected_entry = log.records.end();
  --log.fault_top_number;
  const TextPos kept = c.get_text_position();
  rebuild_page(p);
  if (log.fault_selected_number != 1) {
    --log.fault_selected_number;
    c.set_text_position(kept.row, kept.col);
  } else {
    // Record 1 was the bottom line; the old record 2 takes its number and stands one row higher.
    c.set_text_position(kept.row - 1, kept.col);
  }
  log.fault_selected_entry = record_number(log, log.fault_selected_number);
  highlight(p);
}

void clear_all_faults(Program& p) {
  FaultLog& log = p.screens.fault_log;
  log.records.clear();
  log.file_matches = false;
  // With the selection at the end, the next record added goes in at the front of the empty list.
  log.fault_selected_entry = log.records.end();
  rebuild_page(p);
}

}  // namespace zeltra
