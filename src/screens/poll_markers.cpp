/*
 * Marks the unit being polled in one screen row, choosing the column by page and blanking the
 * other units' markers first so that one marker stands at a time.
 */
#include "screens/poll_markers.h"

#include <string_view>

#include "screens/console.h"
#include "screens/geometry.h"

namespace zeltra {

namespace {

// Both strings are nine characters long, so the blanks cover the marker exactly; change them
// together.
constexpr std::string_view kMarker = "*Polling*";
constexpr std::string_view kNoMarker = "         ";

int marker_col(const Program& p, Unit unit) {
  // Pages other than the status page share one set of columns: the middle marker starts at 43 on
  // the status page and at 35 elsewhere.
  const bool status = p.screens.current_screen == Screen::Status;
  return (status ? geometry::kStatusMarkerCol : geometry::kPageMarkerCol)[unit];
}

}  // namespace

void show_poll_marker(Program& p, Unit unit) {
  const int colour = p.core.colours.text_colour;
  for (Unit other : kUnits) {
    if (other == unit) continue;
    // The pre-select page has no switch column.
    if (p.screens.current_screen == Screen::Preselect && other == Unit::Switch) continue;
    write_at_keeping_cursor(p, geometry::kPollMarkerRow, marker_col(p, other), kNoMarker, colour);
  }
  write_at_keeping_cursor(p, geometry::kPollMarkerRow, marker_col(p, unit), kMarker, colour);
}

void clear_poll_marker(Program& p, Unit unit) {
  write_at_keeping_cursor(p, geometry::kPollMarkerRow, marker_col(p, unit), kNoMarker,
                          p.core.colours.text_colour);
}

}  // namespace zeltra
