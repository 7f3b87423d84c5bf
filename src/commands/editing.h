#pragma once
#include "state/program.h"

namespace zeltra {

// Home on pages 1-3: the page's first field (the field its builder selects).
void select_first_field(Program& p);
// Tab on pages 1-3: entry 0 of the next unit column.
void next_unit_column(Program& p);

}  // namespace zeltra
