#pragma once
#include "state/program.h"

namespace zeltra {

// F5: the fault-log page with the newest record highlighted on the list's first line.
void show_fault_log_page(Program& p);
// Up / Down on the fault-log page: the highlight moves to the next newer / older record,
// scrolling the list window at its edges.
void select_newer_fault(Program& p);
void select_older_fault(Program& p);
// F8 / F9: delete the highlighted record / every record, and redraw the page.
void clear_selected_fault(Program& p);
void clear_all_faults(Program& p);

// The page's frame (also redrawn after the list scrolls).
void draw_fault_page_frame(Program& p);

}  // namespace zeltra
