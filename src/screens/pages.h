#pragma once
#include "state/program.h"

namespace zeltra {

// Draws the status page and makes it current.
void build_status_screen(Program& p);
// Draws the pre-select page (the page switch makes it current) and selects Unit A's first
// "PROG/CLR" field.
void build_preselect_screen(Program& p);
// Draws the comm/util page and makes it current.
void build_comm_screen(Program& p);

}  // namespace zeltra
