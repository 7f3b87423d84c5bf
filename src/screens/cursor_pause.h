#pragma once
#include "state/program.h"

namespace zeltra {

// Waits until the half-second clock has advanced twice, blinking the cursor (idles).
void blinking_cursor_pause(Program& p);

}  // namespace zeltra
