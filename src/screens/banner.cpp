#include "screens/banner.h"

#include "screens/console.h"
#include "state/waits.h"

namespace zeltra {

namespace {

struct Point {
  int x, y;
};

// A rounded rectangle outline: four edges and four quarter arcs whose ends meet them.
// Corner boxes are r x 2 wide, counter-clockwise from the edge end to the next edge.
void rounded_outline(Console& c, int left, int top, int right, int bottom, int r) {
  c.move_to(left + r, top);
  c.line_to(right - r, top);
  c.move_to(right, top + r);
  c.line_to(right, bottom - r);
  c.move_to(right - r, bottom);
  c.line_to(left + r, bottom);
  c.move_to(left, bottom - r);
  c.line_to(left, top + r);
  const int d = 2 * r;
  c.arc(left, top, left + d, top + d, left + r, top, left, top + r);
  c.arc(right - d, top, right, top + d, right, top + r, right - r, top);
  c.arc(right - d, bottom - d, right, bottom, right - r, bottom, right, bottom - r);
  c.arc(left, bottom - d, left + d, bottom, left, bottom - r, left + r, bottom);
}

template <std::size_t N>
void polygon(Console& c, const Point (&pts)[N]) {
  c.move_to(pts[0].x, pts[0].y);
  for (std::size_t i = 1; i < N; ++i) c.line_to(pts[i].x, pts[i].y);
  c.line_to(pts[0].x, pts[0].y);
}

// Draws a shape's outline in `colour` and fills its inside from (fx, fy) up to it.
template <typename Outline>
void filled(Console& c, int colour, int fx, int fy, Outline outline) {
  c.set_draw_colour(colour);
  outline();
  c.flood_fill(fx, fy, colour);
}

// The maker's monogram: a broad "N" whose right stem rises into a ring (the arc) with a
// diamond counter, standing on a bar. Every shape is closed before it is filled, so no
// fill leaves its outline.
void draw_logo(Program& p) {
  Console& c = p.platform.console();
  const int logo = p.core.colours.logo_colour;
  const int back = p.core.colours.back_colour;

  static constexpr Point kN[] = {{180, 245}, {180, 125}, {218, 125}, {290, 205}, {290, 160},
                                 {328, 160}, {328, 245}, {290, 245}, {218, 165}, {218, 245}};
  filled(c, logo, 199, 200, [&] { polygon(c, kN); });

  // The ring: a full circle (start and end on the same ray), filled, then its counter.
  filled(c, logo, 370, 125, [&] { c.arc(340, 95, 400, 155, 400, 125, 400, 125); });
  static constexpr Point kCounter[] = {{370, 108}, {387, 125}, {370, 142}, {353, 125}};
  filled(c, back, 370, 125, [&] { polygon(c, kCounter); });

  // The stem's notch between the "N" and the ring, cut back so the two read apart.
  static constexpr Point kNotch[] = {{300, 170}, {318, 170}, {318, 235}, {300, 235}};
  filled(c, back, 309, 200, [&] { polygon(c, kNotch); });

  c.set_draw_colour(logo);
  c.rectangle(true, 170, 255, 400, 268);
}

}  // namespace

void draw_banner(Program& p) {
  Console& c = p.platform.console();
  const Colours& col = p.core.colours;

  c.set_draw_colour(col.frame_colour);
  rounded_outline(c, 135, 60, 465, 290, 25);
  c.flood_fill(175, 100, col.frame_colour);

  c.set_draw_colour(col.back_colour);
  rounded_outline(c, 140, 65, 460, 285, 20);
  c.flood_fill(175, 100, col.back_colour);

  draw_logo(p);

  c.set_text_window(1, 1, 28, 79);
  c.set_text_colour(col.text_colour);
  write_at(p, 20, 30, "ZELTRA  Version 1.7");
  write_at(p, 22, 20, "NORVANE Systems, Inc.");
  write_at(p, 23, 20, "Satellite Communications Division");
  write_at(p, 24, 20, "1200 Harbor Road, Westfield");
  write_at(p, 25, 20, "Telephone (555) 010-2040");
  write_at(p, 26, 20, "Fax       (555) 010-2041");
  write_at(p, 27, 25, "Strike any key when ready . . . ", col.select_colour);
  c.set_text_colour(col.text_colour);
}

void show_banner(Program& p) {
  draw_banner(p);

  wait_for_start_of_second(p);
  p.core.tick_counter = 0;
  p.core.cursor_tick = 0;
  p.platform.flush_output();
  while (p.core.tick_counter < 9 && !p.platform.key_waiting()) {
    clock_step(p);
    if (p.core.tick_counter >= 9) break;
    stop_if_terminated(p);
    idle_to_half_second(p);
  }
  // Only the first code of an extended key is taken, as the wait always did.
  if (p.platform.key_waiting()) {
    p.platform.read_key();
  } else {
    p.screens.banner_timed_out_us = p.platform.monotonic_us();
  }
}

}  // namespace zeltra
