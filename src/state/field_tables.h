#pragma once
#include "state/program.h"

namespace zeltra {

// Initial texts and positions of the three field tables.
void init_field_tables(Program& p);

}  // namespace zeltra
