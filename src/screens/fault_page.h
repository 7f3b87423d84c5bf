#pragma once
#include "state/program.h"

namespace zeltra {

// F5: the fault-log page with the newest record highlighted on the list's first line.
void show_fault_log_page(Program& p);
// Up / Down on the fault-log page: the highlight moves to the next newer / older record,
// scrolling the list window at its edges.
void select_newer_fault(Program& p);
void select_older_fault(Program& p);
// Page Down / Page Up: the list one page (15 lines) towards the older / newer records, the
// highlight on the same line; on the last / first page the highlight goes to the oldest /
// newest record. End / Home: the page of the oldest / newest records, the highlight on it.
void page_older_faults(Program& p);
void page_newer_faults(Program& p);
void show_oldest_faults(Program& p);
void show_newest_faults(Program& p);
// F8 / F9: delete the highlighted record / every record, and redraw the page.
void clear_selected_fault(Program& p);
void clear_all_faults(Program& p);

// The page's frame (also redrawn after the list scrolls).
void draw_fault_page_frame(Program& p);

}  // namespace zeltra
