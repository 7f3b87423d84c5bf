#pragma once
#include "state/program.h"

namespace zeltra {

// Up / Down arrow on pages 1-3: the next or previous selectable field in the page's order;
// edit_pos := 1 and the cursor goes to the new field.
void select_next_field(Program& p);
void select_previous_field(Program& p);

// Left / Right arrow inside the selected field, wrapping between position 1 and width + 1.
void cursor_right(Program& p);
void cursor_left(Program& p);

// Text position to the selected field's (row, col) in the table of current_screen; edit_pos := 1.
void cursor_to_field_start(Program& p);

// Blanks the selected field ahead of a redraw (the count depends on the page and entry) or
// ahead of showing an edit result (4 blanks); the cursor ends at the field start.
void blank_field_for_redraw(Program& p);
void blank_field_for_edit(Program& p);

// The pre-select page's blanking of one of its fields, whichever page is current.
void blank_preselect_field(Program& p, Unit unit, int entry);

}  // namespace zeltra
