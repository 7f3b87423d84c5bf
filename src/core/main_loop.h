#pragma once
#include "link/reception.h"
#include "state/program.h"

namespace zeltra {

// Runs the whole program on a platform: start-up, the main loop, exit. Returns the exit
// status (report_error and the failure paths end up here too, through ProgramExit).
int run_program(Platform& platform);
// The same on a program that the caller owns (tests look at its state afterwards).
int run_program(Program& p);

// What one pass of the main loop did.
enum class PassResult {
  Busy,  // something happened: run the next pass at once
  Idle,  // nothing to do: wait for the next event
  Exit,  // exit_requested: leave the loop
};
PassResult main_loop_pass(Program& p);

// Runs passes until the exit request, idling whenever a pass found nothing to do; then the
// orderly exit. Returns the exit status.
int run_main_loop(Program& p);

}  // namespace zeltra
