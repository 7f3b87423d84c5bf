#pragma once
#include "core/program.h"

namespace zeltra {

// Gives back what start-up took: closes the port, releases the timers and restores the
// display. Safe to call any number of times.
void release_platform(Program& p);

// The orderly end after the exit key or a termination signal: the port, the timers, the
// display, then the fault log is saved. Returns the exit status 0.
int exit_program(Program& p);

}  // namespace zeltra
