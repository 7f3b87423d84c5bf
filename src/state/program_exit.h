#pragma once
#include "state/program.h"

namespace zeltra {

// Gives back what start-up took: closes the port, releases the timers and restores the
// display. Safe to call any number of times.
void release_platform(Program& p);

// Writes "ERROR: <message>" to the error stream after the display and the port have been
// released, and ends the program with status 1.
[[noreturn]] void report_error(Program& p, const char* message);

}  // namespace zeltra
