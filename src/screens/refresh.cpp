/*
 * Redraws field values on the pages, with the shown flag deciding which: 0 means the value still
 * has to be drawn, and drawing sets it to 1. For the status and comm/util pages, tables of entry
 * ranges give the blanks, colour rule and suffix, and refresh_ranges walks them; the pre-select
 * page has loops of its own. To force a redraw, redraw_unit_values and redraw_selected_field clear
 * flags and go through refresh_on_page, which picks the refresh by current_screen. Both drawing
 * routines put the cursor back where they found it.
 */
#include "screens/refresh.h"

#include <cstring>
#include <string>

#include "screens/console.h"
#include "screens/selection.h"
#include "state/edit_copies.h"
#include "state/fields.h"

namespace zeltra {

namespace {

// Pointers to members let the constexpr tables name a colour whose value is read from
// p.core.colours at each draw.
constexpr auto kSelect = &Colours::select_colour;
constexpr auto kText = &Colours::text_colour;

// The frequency values hold 7 characters, so their range blanks 7 cells: with 6, a shorter
// value such as "6175.0" would leave the old seventh character standing.
constexpr RefreshRange kSwitchStatusRanges[] = {
    {kSwitchOperatingEntries.first, kSwitchOperatingEntries.last, 4, ColourRule::NaDim, kSelect,
     SuffixRule::None, ""},
    {kSwitchMonitorEntries.first, kSwitchMonitorEntries.last, 6, ColourRule::Plain, kText,
     SuffixRule::Fixed, " V"},
    {kSwitchFaultEntries.first, kSwitchFaultEntries.last, 3, ColourRule::Fault, kText,
     SuffixRule::None, ""},
};
constexpr RefreshRange kUnitStatusRanges[] = {
    {kUnitOperatingEntries.first, kUnitOperatingEntries.last, 7, ColourRule::NaDim, kSelect,
     SuffixRule::None, ""},
    {kUnitTemperatureEntries.first, kUnitTemperatureEntries.last, 5, ColourRule::NaDim, kText,
     SuffixRule::Unit, " C"},
    {kUnitVoltageEntries.first, kUnitVoltageEntries.last, 6, ColourRule::NaDim, kText,
     SuffixRule::Unit, " V"},
    {kUnitFaultEntries.first, kUnitFaultEntries.last, 3, ColourRule::Fault, kText,
     SuffixRule::None, ""},
};
// Both bounds are included: 0 and 4 cover five entries.
constexpr RefreshRange kSwitchCommRanges[] = {
    {0, 4, 5, ColourRule::Plain, kSelect, SuffixRule::None, ""},
};
constexpr RefreshRange kUnitCommRanges[] = {
    {0, 10, 5, ColourRule::NaDim, kSelect, SuffixRule::None, ""},
};

bool holds(const char* value, char c) { return std::strchr(value, c) != nullptr; }

// The refresh of the current page for one unit.
void refresh_on_page(Program& p, Unit unit) {
  switch (p.screens.current_screen) {
    case Screen::Status: refresh_status_values(p, unit); break;
    case Screen::Preselect: refresh_preselect_values(p, unit); break;
    case Screen::CommUtil: refresh_comm_values(p, unit); break;
    default: break;
  }
}

// A unit marked "No Communication" shows what it last said: stale values, drawn dim.
bool stale(const Program& p, Unit unit) { return p.link.no_comm[unit] != 0; }

}  // namespace

int value_colour(const Program& p, const RefreshRange& r, const char* value, Unit unit) {
  const Colours& c = p.core.colours;
  // Comes before the rules, so even a fault value is dim, not in alarm_colour, while its unit is
  // marked as not communicating.
  if (stale(p, unit)) return c.dim_colour;
  switch (r.colour_rule) {
    case ColourRule::Plain:
      return c.*r.colour;
    case ColourRule::NaDim:
      return holds(value, '/') ? c.dim_colour : c.*r.colour;
    case ColourRule::Fault:
      // The 'F' test comes first: a value holding both 'F' and '/' gets alarm_colour.
      if (holds(value, 'F')) return c.alarm_colour;
      if (holds(value, '/')) return c.dim_colour;
      return c.text_colour;
  }
  return c.text_colour;
}

const char* value_suffix(const RefreshRange& r, const char* value) {
  switch (r.suffix_rule) {
    case SuffixRule::None:
      return "";
    case SuffixRule::Fixed:
      return r.suffix;
    case SuffixRule::Unit:
      // A value such as "N/A" gets two blanks, as wide as " C" or " V", so no measuring unit
      // stands behind it.
      return holds(value, '/') ? "  " : r.suffix;
  }
  return "";
}

void refresh_ranges(Program& p, Screen screen, Unit unit, std::span<const RefreshRange> ranges) {
  bool any = false;
  // A first pass only looks for a field still to be drawn; if there is none, the function returns
  // without touching the cursor or the colour.
  for (std::size_t i = 0; i < ranges.size() && !any; ++i)
    for (int e = ranges[i].first; e <= ranges[i].last && !any; ++e)
      any = screen_field(p, screen, unit, e).shown == 0;
  if (!any) return;

  Console& c = con(p);
  const TextPos kept = c.get_text_position();
  for (const RefreshRange& r : ranges) {
    for (int e = r.first; e <= r.last; ++e) {
      FieldDesc& f = screen_field(p, screen, unit, e);
      if (f.shown != 0) continue;
      c.set_text_position(f.row, f.col);
      // Writing the blanks moves the cursor, so the position is set again before the value; a
      // count of 0 skips both steps.
      if (r.blanks > 0) {
        c.write_text(std::string(static_cast<std::size_t>(r.blanks), ' '));
        c.set_text_position(f.row, f.col);
      }
      c.set_text_colour(value_colour(p, r, f.value, unit));
      c.write_text(f.value);
      c.write_text(value_suffix(r, f.value));
      f.shown = 1;
    }
  }
  c.set_text_colour(p.core.colours.text_colour);
  c.set_text_position(kept.row, kept.col);
}

void redraw_unit_values(Program& p, Unit unit) {
  const Screen screen = p.screens.current_screen;
  if (!is_field_page(screen)) return;
  // The pre-select page and the comm/util page of the single set-up have no switch column.
  if (unit == Unit::Switch && (screen == Screen::Preselect || !redundant(p))) return;
  if (unit == Unit::B && !redundant(p)) return;
  // The refresh skips fields already shown, so all flags are cleared to redraw unchanged values
  // too. This is how values turn dim, or get their colour back, after no_comm changes.
  for (int e = 0; e < entries_per_unit(screen); ++e) screen_field(p, screen, unit, e).shown = 0;
  // A failed acquisition's notice stands over its field until the operator's next key.
  if (screen == Screen::CommUtil && p.commands.failed_notice_unit == unit) comm_field(p, unit, 3).shown = 1;
  refresh_on_page(p, unit);
}

// The switch has its own entry layout; the two transceivers share one table.
void refresh_status_values(Program& p, Unit unit) {
  if (unit == Unit::Switch) {
    refresh_ranges(p, Screen::Status, Unit::Switch, kSwitchStatusRanges);
  } else {
    refresh_ranges(p, Screen::Status, unit, kUnitStatusRanges);
  }
}

void refresh_comm_values(Program& p, Unit unit) {
  if (unit == Unit::Switch) {
    refresh_ranges(p, Screen::CommUtil, Unit::Switch, kSwitchCommRanges);
  } else {
    refresh_ranges(p, Screen::CommUtil, unit, kUnitCommRanges);
  }
}

void refresh_preselect_values(Program& p, Unit unit) {
  if (unit != Unit::A && unit != Unit::B) return;
  ScreenState& s = p.screens;
  Console& c = con(p);
  const Colours& colours = p.core.colours;
  const TextPos kept = c.get_text_position();
  // The loop below moves sel_unit and sel_entry along with the field being drawn. Both are put
  // back at the end, so a return added in between would leave the operator's selection changed.
  const Unit kept_unit = s.sel_unit;
  const int kept_entry = s.sel_entry;
  s.sel_unit = unit;
  c.set_text_colour(colours.select_colour);
  const bool dim = stale(p, unit);
  // The first entry of each group is written without blanking, and only a stale unit dims it; a
  // '/' in the value does not.
  for (int e = 0; e < kPreselectEntries; e += 6) {
    FieldDesc& f = preselect_field(p, unit, e);
    if (f.shown != 0) continue;
    write_at(p, f.row, f.col, f.value, dim ? colours.dim_colour : colours.select_colour);
    f.shown = 1;
  }
  for (int e = 0; e < kPreselectEntries; ++e) {
    if (e % 6 == 0) continue;
    FieldDesc& f = preselect_field(p, unit, e);
    if (f.shown != 0) continue;
    s.sel_entry = e;
    // The blanking goes by the table of current_screen; this page's own counts apply here
    // whichever page is showing, since only this page's fields are drawn.
    blank_preselect_field(p, unit, e);
    // Set after the blanking and right before the write, which passes no colour of its own.
    c.set_text_colour(dim || holds(f.value, '/') ? colours.dim_colour : colours.text_colour);
    write_at(p, f.row, f.col, f.value);
    f.shown = 1;
  }
  c.set_text_colour(colours.text_colour);
  s.sel_unit = kept_unit;
  s.sel_entry = kept_entry;
  c.set_text_position(kept.row, kept.col);
}

void restore_selected_field(Program& p) {
  const CommandState& c = p.commands;
  // strnlen stops at kEditBaseSize, so a saved text that fills all those bytes without a
  // terminator is still read within them. set_field_text leaves the shown flag alone;
  // redraw_selected_field clears it.
  set_field_text(selected_field(p), {c.saved_field_text, strnlen(c.saved_field_text, kEditBaseSize)});
  redraw_selected_field(p);
}

void redraw_selected_field(Program& p) {
  selected_field(p).shown = 0;
  // This refreshes the whole unit, but fields already shown are skipped, so what gets drawn is the
  // selected field and others still waiting. On a page without fields nothing is drawn and the
  // flag stays 0.
  refresh_on_page(p, p.screens.sel_unit);
}

}  // namespace zeltra
