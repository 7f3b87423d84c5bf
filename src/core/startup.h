#pragma once
#include "state/program.h"

namespace zeltra {

// Start-up, from the graphics mode to the moment the main loop begins. Returns 0 when the
// loop is to run, otherwise the exit status of a failed start (the display and the port
// have then been given back already).
int start_up(Program& p);

// The "Use last values" question, its answer window and the settings it leads to.
void choose_settings(Program& p);

// Each setting that could not be used, and a set-up that reaches no unit, on the error
// stream and on the set-up screen from row 16, where they stay until a key or the answer
// window's end (an unattended start goes on by itself).
void report_settings_problems(Program& p);

}  // namespace zeltra
