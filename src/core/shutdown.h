#pragma once
#include "state/program.h"

namespace zeltra {

// The orderly end after the exit key or a termination signal: the port, the timers, the
// display, then the fault log is saved. Returns the exit status 0.
int exit_program(Program& p);

}  // namespace zeltra
