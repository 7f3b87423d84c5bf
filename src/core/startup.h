#pragma once
#include "state/program.h"

namespace zeltra {

// Start-up, from the graphics mode to the moment the main loop begins. Returns 0 when the
// loop is to run, otherwise the exit status of a failed start (the display and the port
// have then been given back already).
int start_up(Program& p);

// The "Use last values" question, its answer window and the settings it leads to.
void choose_settings(Program& p);

}  // namespace zeltra
