/*
 * Moves the selection between the fields of a page and the cursor inside the selected field, and
 * blanks a field before new text is put there. The selection is the pair sel_unit and sel_entry,
 * which selected_field turns into a screen position and a width. Moves between fields end in
 * cursor_to_field_start, which sets the text position and edit_pos together. Moves inside a field
 * shift the text position, edit_pos and the buffer index edit_ptr side by side.
 */
#include "screens/selection.h"

#include <string>

#include "screens/console.h"
#include "state/fields.h"

namespace zeltra {

namespace {

// Last selectable entry of a unit and the step between selectable entries, per page.
int last_entry(Screen screen, Unit unit) {
  if (screen == Screen::Status) {
    return (unit == Unit::Switch ? kSwitchOperatingEntries : kUnitOperatingEntries).last;
  }
  // With the step of 6 from entry_step the stops are 0, 6 and 12. The limit must stay a multiple
  // of the step, or moving back from it would miss entry 0.
  if (screen == Screen::Preselect) return 12;
  return unit == Unit::Switch ? 4 : 10;
}
int entry_step(Screen screen) { return screen == Screen::Preselect ? 6 : 1; }

// The unit after / before `unit` in the page's cycle.
Unit following_unit(const Program& p, Screen screen, Unit unit, int direction) {
  if (!redundant(p)) return Unit::A;
  // Two units make up this page's cycle, so forward and back are the same swap and direction is
  // not needed.
  if (screen == Screen::Preselect) return unit == Unit::A ? Unit::B : Unit::A;
  return cycled_unit(unit, direction);
}

void write_blanks(Program& p, int count) {
  con(p).write_text(std::string(static_cast<std::size_t>(count), ' '));
}

// The width repeats every six entries: entry 8 gives 8 % 6 = 2 and so 7 blanks, while the
// selectable entries 0, 6 and 12 give 4.
int preselect_blanks(int entry) {
  switch (entry % 6) {
    case 1:
    case 2:
      return 7;
    case 3:
      return 3;
    default:
      return 4;
  }
}

}  // namespace

void cursor_to_field_start(Program& p) {
  const FieldDesc& f = selected_field(p);
  con(p).set_text_position(f.row, f.col);
  p.screens.edit_pos = 1;
}

void select_next_field(Program& p) {
  ScreenState& s = p.screens;
  const Screen screen = s.current_screen;
  if (s.sel_entry + entry_step(screen) <= last_entry(screen, s.sel_unit)) {
    s.sel_entry += entry_step(screen);
  } else {
    s.sel_unit = following_unit(p, screen, s.sel_unit, +1);
    s.sel_entry = 0;
  }
  cursor_to_field_start(p);
}

void select_previous_field(Program& p) {
  ScreenState& s = p.screens;
  const Screen screen = s.current_screen;
  if (s.sel_entry - entry_step(screen) >= 0) {
    s.sel_entry -= entry_step(screen);
  } else {
    s.sel_unit = following_unit(p, screen, s.sel_unit, -1);
    // The unit must change first, because last_entry depends on the unit just entered, whose list
    // may have another length.
    s.sel_entry = last_entry(screen, s.sel_unit);
  }
  cursor_to_field_start(p);
}

void cursor_right(Program& p) {
  ScreenState& s = p.screens;
  CommandState& c = p.commands;
  Console& console = con(p);
  const FieldDesc& f = selected_field(p);
  const TextPos at = console.get_text_position();
  // One place past the last character is allowed: with width 4, edit_pos runs from 1 to 5 and the
  // next step wraps to 1.
  if (s.edit_pos <= f.width) {
    console.set_text_position(at.row, at.col + 1);
    ++s.edit_pos;
    if (c.edit_ptr + 1 < kEditBufferSize) ++c.edit_ptr;
  } else {
    console.set_text_position(at.row, f.col);
    s.edit_pos = 1;
    c.edit_ptr = 0;
  }
}

void cursor_left(Program& p) {
  ScreenState& s = p.screens;
  CommandState& c = p.commands;
  Console& console = con(p);
  const FieldDesc& f = selected_field(p);
  const TextPos at = console.get_text_position();
  if (s.edit_pos > 1) {
    console.set_text_position(at.row, at.col - 1);
    --s.edit_pos;
    if (c.edit_ptr > 0) --c.edit_ptr;
  } else {
    // A wrap to the left lands on the last character, so width 4 gives edit_pos 4 and edit_ptr 3.
    // A width of 0 counts as 1, which keeps width - 1 from going negative before the cast to
    // size_t.
    const int width = f.width > 0 ? f.width : 1;
    console.set_text_position(at.row, f.col + width - 1);
    s.edit_pos = width;
    c.edit_ptr = static_cast<std::size_t>(width - 1);
  }
}

void blank_field_for_redraw(Program& p) {
  const Screen screen = p.screens.current_screen;
  if (!is_field_page(screen)) return;
  cursor_to_field_start(p);
  write_blanks(p, screen == Screen::Preselect ? preselect_blanks(p.screens.sel_entry) : 4);
  cursor_to_field_start(p);
}

void blank_field_for_edit(Program& p) {
  const Screen screen = p.screens.current_screen;
  if (!is_field_page(screen)) return;
  cursor_to_field_start(p);
  write_blanks(p, 4);
  cursor_to_field_start(p);
}

// The field comes from the arguments and not from the selection, yet edit_pos is set to 1 all the
// same.
void blank_preselect_field(Program& p, Unit unit, int entry) {
  const FieldDesc& f = preselect_field(p, unit, entry);
  con(p).set_text_position(f.row, f.col);
  write_blanks(p, preselect_blanks(entry));
  con(p).set_text_position(f.row, f.col);
  p.screens.edit_pos = 1;
}

}  // namespace zeltra
