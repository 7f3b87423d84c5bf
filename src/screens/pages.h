#pragma once
#include "core/program.h"

namespace zeltra {

// Initial texts and positions of the three field tables.
void init_field_tables(Program& p);
// Draws the status page and makes it current.
void build_status_screen(Program& p);

}  // namespace zeltra
