#pragma once
#include "state/program.h"

namespace zeltra {

// The frame of the status, pre-select and comm/util pages: outer border and three panels.
void draw_three_panel_frame(Program& p);
// Text window rows 1-27, columns 1-79, and the page title at row 1 for the configuration.
void draw_title(Program& p, const char* redundant_title, int redundant_col, const char* single_title,
                int single_col);
void draw_menu_lines(Program& p);
// Single configuration: the not-in-use texts of the left and right panels.
void draw_not_in_use_panels(Program& p);
// A field's label, ending right before its value.
void draw_label(Program& p, const FieldDesc& f, int colour);
// A choice-field mark: a horizontal line x1..x2 at y in mark_colour.
void draw_mark(Program& p, int x1, int x2, int y);
// A horizontal line in frame_colour.
void draw_divider(Program& p, int x1, int x2, int y);

}  // namespace zeltra
