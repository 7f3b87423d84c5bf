/*
 * Builds the status page: frame, title, header, menus, headings and labels first, then the values,
 * then the selection. The redundant configuration fills all three panels; the single one fills the
 * middle panel and marks the others as not in use. Values are drawn by refresh_status_values,
 * which skips fields whose shown flag is set, so those flags must be cleared before the page is
 * built over another one.
 */
#include "screens/pages.h"

#include "screens/bottom_rows.h"
#include "screens/console.h"
#include "screens/furniture.h"
#include "screens/unit_header.h"
#include "screens/refresh.h"
#include "state/fields.h"

namespace zeltra {

namespace {

struct Heading {
  const char* text;
  int row;
  int col;
};

// One panel's headings; the other panels' columns are offsets from the middle panel's.
constexpr Heading kMiddleHeadings[] = {
    {"OPERATING", 4, 30}, {"STATUS", 5, 32}, {"FAULT", 4, 45},
    {"STATUS", 5, 45},    {"MAINTENANCE", 14, 29}, {"STATUS", 15, 32},
};

// A shift of -26 puts "OPERATING" at column 4 in the left panel, and 26 puts it at column 56 in
// the right one.
void draw_headings(Program& p, int col_shift) {
  for (const Heading& h : kMiddleHeadings)
    write_at(p, h.row, h.col + col_shift, h.text, p.core.colours.dim_colour);
}

void draw_status_headings(Program& p) {
  if (redundant(p)) {
    draw_headings(p, -26);
    draw_headings(p, 26);
  } else {
    draw_not_in_use_panels(p);
  }
  draw_headings(p, 0);
}

void draw_unit_status_labels(Program& p, Unit unit) {
  const Colours& c = p.core.colours;
  for (int e = 0; e < kStatusEntries; ++e)
    draw_label(p, status_field(p, unit, e), e <= 5 ? c.select_colour : c.text_colour);
  // Moves Unit B's marks from x 232 to 440 and from 224 to 432; the labels need no shift because
  // each field holds its own column.
  const int shift = unit == Unit::B ? 208 : 0;
  draw_mark(p, 232 + shift, 239 + shift, 126);
  draw_mark(p, 224 + shift, 231 + shift, 190);
}

void draw_status_labels(Program& p) {
  Console& c = con(p);
  const TextPos kept = c.get_text_position();
  const Colours& colours = p.core.colours;
  if (redundant(p)) {
    // The switch's labels end with its last fault entry, while a transceiver's run through
    // kStatusEntries.
    for (int e = 0; e <= kSwitchFaultEntries.last; ++e) {
      draw_label(p, status_field(p, Unit::Switch, e),
                 kSwitchOperatingEntries.holds(e) ? colours.select_colour : colours.text_colour);
    }
    for (int y : {110, 126, 142, 158}) draw_mark(p, 24, 31, y);
  }
  draw_unit_status_labels(p, Unit::A);
  if (redundant(p)) draw_unit_status_labels(p, Unit::B);
  c.set_text_colour(colours.text_colour);
  c.set_text_position(kept.row, kept.col);
}

}  // namespace

void build_status_screen(Program& p) {
  Console& c = con(p);
  ScreenState& s = p.screens;
  c.set_text_colour(p.core.colours.text_colour);
  draw_three_panel_frame(p);
  draw_title(p, "REDUNDANT CONFIGURATION - STATUS SCREEN", 20,
             "SINGLE TRX-4400 CONFIGURATION - STATUS SCREEN", 18);
  draw_unit_header_line(p);
  draw_menu_lines(p);
  draw_status_headings(p);
  draw_status_labels(p);
  if (redundant(p)) {
    refresh_status_values(p, Unit::Switch);
    refresh_status_values(p, Unit::A);
    refresh_status_values(p, Unit::B);
    // The selection and the cursor are set separately, so the position below must be that of entry
    // 0 of the unit chosen here.
    s.sel_unit = Unit::Switch;
    c.set_text_position(7, 10);
  } else {
    refresh_status_values(p, Unit::A);
    s.sel_unit = Unit::A;
    c.set_text_position(7, 35);
  }
  s.sel_entry = 0;
  // Set before draw_bottom_rows, because draw_message_line draws nothing while current_screen is
  // Screen::None.
  s.current_screen = Screen::Status;
  s.edit_pos = 1;
  c.set_text_colour(p.core.colours.text_colour);
  draw_bottom_rows(p);
}

}  // namespace zeltra
