/*
 * Writes the units' identification texts into the header row, either the whole row at once or one
 * unit's place with the cursor kept. The texts come from unit_id_text, which id_of reads up to its
 * terminator or the buffer's end. A unit that falls silent gets its text replaced there, so later
 * drawings show that too, while a duplicate address is put on the screen only.
 */
#include "screens/unit_header.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "screens/console.h"
#include "screens/geometry.h"

namespace zeltra {

namespace {

// The texts are bounded by their buffers; a missing terminator must not run the read on.
std::string_view id_of(const Program& p, Unit unit) {
  const char* id = p.screens.unit_id_text[unit];
  return {id, strnlen(id, kUnitIdSize)};
}

void write_header_keeping_cursor(Program& p, Unit unit, std::string_view text, int colour) {
  write_at_keeping_cursor(p, geometry::kHeaderRow, geometry::kUnitIdCol[unit], text, colour);
}

}  // namespace

void draw_unit_header_line(Program& p) {
  const Colours& colours = p.core.colours;
  // Each label must have exactly this width: the line starts 8 columns early, so that the
  // identification begins at kUnitIdCol, where show_unit_id writes it over.
  constexpr int kLabelWidth = 8;  // "UNIT A: "
  char line[32];
  auto labelled = [&](Unit unit, const char* label) {
    const std::string_view id = id_of(p, unit);
    // The precision carries the length, since the view may have no terminator. The label and the
    // buffer's terminator leave room for 23 characters of the identification.
    std::snprintf(line, sizeof line, "%s%.*s", label, static_cast<int>(id.size()), id.data());
    write_at(p, geometry::kHeaderRow, geometry::kUnitIdCol[unit] - kLabelWidth, line,
             colours.text_colour);
  };
  if (redundant(p)) {
    write_at(p, geometry::kHeaderRow, geometry::kUnitIdCol[Unit::Switch], id_of(p, Unit::Switch),
             colours.text_colour);
    labelled(Unit::A, "UNIT A: ");
    labelled(Unit::B, "UNIT B: ");
  } else {
    write_at(p, geometry::kHeaderRow, geometry::kUnitIdCol[Unit::Switch], "  Not In Use",
             colours.dim_colour);
    write_at(p, geometry::kHeaderRow, geometry::kUnitIdCol[Unit::B] - kLabelWidth,
             "      Not In Use", colours.dim_colour);
    labelled(Unit::A, "UNIT A: ");
  }
}

void show_unit_id(Program& p, Unit unit) {
  if (!is_field_page(p.screens.current_screen)) return;  // the page is drawn with it later
  Console& c = con(p);
  const TextPos saved = c.get_text_position();
  c.set_text_position(geometry::kHeaderRow, geometry::kUnitIdCol[unit]);
  // Blanks go first so that a shorter text leaves nothing of a longer one behind; they move the
  // cursor, hence the second positioning.
  c.write_text(std::string(geometry::kUnitIdWidth, ' '));
  c.set_text_position(geometry::kHeaderRow, geometry::kUnitIdCol[unit]);
  c.write_text(id_of(p, unit));
  c.set_text_position(saved.row, saved.col);
}

void show_no_communication(Program& p, Unit unit) {
  static constexpr char kText[] = "No Communication ";
  static_assert(sizeof kText <= kUnitIdSize);
  // Copies 17 characters and the terminator, and does so before the page is checked, so a header
  // drawn later has the text as well.
  std::copy(std::begin(kText), std::end(kText), p.screens.unit_id_text[unit]);
  // Only the pages of fields have the header row (the fault watch also reads elsewhere).
  if (is_field_page(p.screens.current_screen)) {
    write_header_keeping_cursor(p, unit, kText, p.core.colours.alarm_colour);
  }
}

// Does not look at the current page, so the caller must be on one that has the header row.
void show_duplicate_address(Program& p, Unit unit) {
  write_header_keeping_cursor(p, unit, "Duplicate Address", p.core.colours.alarm_colour);
}

}  // namespace zeltra
