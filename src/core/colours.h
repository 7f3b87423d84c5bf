#pragma once
#include "state/program.h"

namespace zeltra {

// The colour roles from display_type: the LCD scheme for 1, the standard one otherwise.
void set_colour_roles(Program& p);

}  // namespace zeltra
