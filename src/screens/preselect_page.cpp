/*
 * Builds the pre-select page for Unit A and, in the redundant configuration, for Unit B too. The
 * frame, dividers, headings and labels come first, then the values whose shown flag is 0, and last
 * the selection with its cursor. current_screen is left to the caller.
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

void draw_preselect_labels(Program& p, Unit unit) {
  const Colours& c = p.core.colours;
  // Entries 0, 6 and so on open a group and take select_colour; refresh_preselect_values uses the
  // same step of six for the values, so the two must agree.
  for (int e = 0; e < kPreselectEntries; ++e)
    draw_label(p, preselect_field(p, unit, e), e % 6 == 0 ? c.select_colour : c.text_colour);
  const int x1 = unit == Unit::B ? 431 : 224;
  for (int y : {94, 206, 318}) draw_mark(p, x1, x1 + 7, y);
}

}  // namespace

void build_preselect_screen(Program& p) {
  Console& c = con(p);
  ScreenState& s = p.screens;
  const int w = s.width;
  const int h = s.height;
  c.set_text_colour(p.core.colours.text_colour);
  draw_three_panel_frame(p);
  // At a height of 480 the dividers lie at y 152 and 264, between the groups' marks at 94, 206 and
  // 318.
  for (int y : {h / 3 - 8, 3 * h / 5 - 24}) {
    draw_divider(p, w / 3 + 3, 2 * w / 3 - 5, y);
    if (redundant(p)) draw_divider(p, 2 * w / 3, w - 5, y);
  }
  draw_title(p, "REDUNDANT CONFIGURATION - PRE-SELECT SCREEN", 18,
             "SINGLE TRX-4400 CONFIGURATION - PRE-SELECT SCREEN", 16);
  draw_unit_header_line(p);
  draw_menu_lines(p);

  const int dim = p.core.colours.dim_colour;
  const char* const headings[] = {"PRE-SELECT #1", "PRE-SELECT #2", "PRE-SELECT #3"};
  // The headings land on rows 4, 11 and 18.
  for (int i = 0; i < 3; ++i) write_at(p, 4 + 7 * i, 34, headings[i], dim);
  if (redundant(p)) {
    for (int i = 0; i < 3; ++i) write_at(p, 4 + 7 * i, 60, headings[i], dim);
  } else {
    draw_not_in_use_panels(p);
  }

  draw_preselect_labels(p, Unit::A);
  if (redundant(p)) draw_preselect_labels(p, Unit::B);

  refresh_preselect_values(p, Unit::A);
  if (redundant(p)) refresh_preselect_values(p, Unit::B);

  s.sel_unit = Unit::A;
  // Must be the position of Unit A's entry 0, which is selected here.
  c.set_text_position(6, 40);
  s.sel_entry = 0;
  s.edit_pos = 1;
  c.set_text_colour(p.core.colours.text_colour);
  draw_bottom_rows(p);
}

}  // namespace zeltra
