#pragma once
#include "core/program.h"

namespace zeltra {

// Copies the selected field's value into the edit copies.
void load_field(Program& p);

}  // namespace zeltra
