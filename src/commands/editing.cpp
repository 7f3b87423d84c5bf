#include "commands/editing.h"

#include "screens/selection.h"
#include "state/edit_copies.h"

namespace zeltra {

void select_first_field(Program& p) {
  ScreenState& s = p.screens;
  const int screen = s.current_screen;
  if (!is_field_page(screen)) return;
  s.sel_unit = (redundant(p) && screen != kPreselectScreen) ? 0 : 1;
  s.sel_entry = 0;
  cursor_to_field_start(p);
  load_field(p);
}

void next_unit_column(Program& p) {
  ScreenState& s = p.screens;
  const int screen = s.current_screen;
  if (!is_field_page(screen)) return;
  if (!redundant(p)) {
    s.sel_unit = kUnitA;
  } else if (screen == kPreselectScreen) {
    s.sel_unit = s.sel_unit == kUnitA ? kUnitB : kUnitA;
  } else {
    s.sel_unit = (s.sel_unit + 1) % 3;
  }
  s.sel_entry = 0;
  cursor_to_field_start(p);
  load_field(p);
}

}  // namespace zeltra
