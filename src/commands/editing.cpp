#include "commands/editing.h"

#include <cstring>

#include "screens/selection.h"
#include "state/edit_copies.h"

namespace zeltra {

namespace {

bool redundant(const Program& p) { return p.core.config.redundant_flag != 0; }

}  // namespace

void select_first_field(Program& p) {
  ScreenState& s = p.screens;
  const int screen = s.current_screen;
  if (screen < 1 || screen > 3) return;
  s.sel_unit = (redundant(p) && screen != 2) ? 0 : 1;
  s.sel_entry = 0;
  cursor_to_field_start(p);
  load_field(p);
}

void next_unit_column(Program& p) {
  ScreenState& s = p.screens;
  const int screen = s.current_screen;
  if (screen < 1 || screen > 3) return;
  if (!redundant(p)) {
    s.sel_unit = 1;
  } else if (screen == 2) {
    s.sel_unit = s.sel_unit == 1 ? 2 : 1;
  } else {
    s.sel_unit = (s.sel_unit + 1) % 3;
  }
  s.sel_entry = 0;
  cursor_to_field_start(p);
  load_field(p);
}

}  // namespace zeltra
