#pragma once
#include "state/program.h"

namespace zeltra {

// Copies the selected field's value into the edit copies.
void load_field(Program& p);

// Clears field_edit_active and the three edit_hold flags.
void end_field_edit(Program& p);

}  // namespace zeltra
