/*
 * Draws the communication and utility page, then makes it current with its first entry selected.
 * The fixed parts come first, then each unit's labels and marks, then the values. A redundant
 * system fills three panels and starts on the switch; a single one fills only the middle panel and
 * starts on Unit A.
 */
#include "screens/bottom_rows.h"
#include "screens/console.h"
#include "screens/furniture.h"
#include "screens/unit_header.h"
#include "screens/pages.h"
#include "screens/refresh.h"
#include "state/fields.h"

namespace zeltra {

namespace {

struct Mark {
  int x1;
  int x2;
  int y;
};

constexpr Mark kSwitchMarks[] = {{40, 47, 110}, {40, 47, 126}, {24, 31, 158}, {72, 79, 238}};
constexpr Mark kUnitAMarks[] = {{248, 255, 110}, {248, 255, 126}, {232, 239, 158},
                                {280, 287, 238}, {288, 295, 286}, {288, 295, 302},
                                {288, 295, 318}, {280, 287, 334}, {288, 295, 366}};
// Unit B's marks are Unit A's 216 pixels further right, except its shorter "Acquire" mark.
constexpr Mark kUnitBMarks[] = {{464, 471, 110}, {464, 471, 126}, {448, 453, 158},
                                {496, 503, 238}, {504, 511, 286}, {504, 511, 302},
                                {504, 511, 318}, {496, 503, 334}, {504, 511, 366}};

// `entries` counts labels while N comes from the mark array, so the two may differ: the switch has
// five labels but four marks.
template <std::size_t N>
void draw_unit(Program& p, Unit unit, int entries, const Mark (&marks)[N]) {
  for (int e = 0; e < entries; ++e) draw_label(p, comm_field(p, unit, e), p.core.colours.select_colour);
  for (const Mark& m : marks) draw_mark(p, m.x1, m.x2, m.y);
}

// The panels lie 26 columns apart, so the callers pass 5, 31 and 57.
void draw_headings(Program& p, int setup_col) {
  const int dim = p.core.colours.dim_colour;
  write_at(p, 4, setup_col, "COMMUNICATION SETUP", dim);
  write_at(p, 13, setup_col + 1, "UTILITY FUNCTIONS", dim);
}

}  // namespace

void build_comm_screen(Program& p) {
  Console& c = con(p);
  ScreenState& s = p.screens;
  const int w = s.width;
  const int h = s.height;
  c.set_text_colour(p.core.colours.text_colour);
  draw_three_panel_frame(p);
  // Integer division: for a height of 480, 4 * 480 / 9 is 213, which puts the dividers at y = 181.
  const int y = 4 * h / 9 - 32;
  draw_divider(p, w / 3 + 3, 2 * w / 3 - 5, y);
  if (redundant(p)) {
    draw_divider(p, 4, w / 3 - 2, y);
    draw_divider(p, 2 * w / 3, w - 5, y);
  }
  draw_title(p, "REDUNDANT CONFIGURATION - COMM/UTIL SCREEN", 19,
             "SINGLE TRX-4400 CONFIGURATION - COMM/UTIL SCREEN", 16);
  draw_unit_header_line(p);
  draw_menu_lines(p);

  if (redundant(p)) {
    draw_headings(p, 5);
    draw_headings(p, 57);
  } else {
    draw_not_in_use_panels(p);
  }
  draw_headings(p, 31);

  if (redundant(p)) {
    draw_unit(p, Unit::Switch, 5, kSwitchMarks);
    draw_unit(p, Unit::B, kCommEntries, kUnitBMarks);
  }
  draw_unit(p, Unit::A, kCommEntries, kUnitAMarks);

  if (redundant(p)) {
    refresh_comm_values(p, Unit::Switch);
    refresh_comm_values(p, Unit::A);
    refresh_comm_values(p, Unit::B);
    // The selected unit and the cursor must name the same panel: column 18 for the switch, 26
    // further right for Unit A.
    s.sel_unit = Unit::Switch;
    c.set_text_position(6, 18);
  } else {
    refresh_comm_values(p, Unit::A);
    s.sel_unit = Unit::A;
    c.set_text_position(6, 44);
  }
  // Set before the bottom rows are drawn, because the alarm line draws nothing while the screen is
  // None.
  s.current_screen = Screen::CommUtil;
  s.sel_entry = 0;
  s.edit_pos = 1;
  c.set_text_colour(p.core.colours.text_colour);
  draw_bottom_rows(p);
}

}  // namespace zeltra
