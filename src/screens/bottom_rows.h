#pragma once
#include "state/program.h"

namespace zeltra {

// Rows 28-30 below every page: each page builder calls this last, after the page is current,
// so the message and the alarm line come back on the cleared screen of the new page.
void draw_bottom_rows(Program& p);

}  // namespace zeltra
