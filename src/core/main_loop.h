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

// When the main loop next has something to do if no byte, key or countdown comes first
// (monotonic): the half-second tick at which the poll schedule's next rule holds, the next
// tick while the program blinks the cursor, and the tick at or after the fault watch's, the open
// edit's and the metrics file's deadlines (each seen at a tick, as when the loop woke at
// every one). INT64_MAX when only an event can move anything.
int64_t next_wake_us(Program& p);

// The wait after a pass that found nothing to do: until next_wake_us, or `until_us` if that
// is sooner, or an event.
void idle_after_pass(Program& p, int64_t until_us = INT64_MAX);

// Runs passes until the exit request, idling whenever a pass found nothing to do; then the
// orderly exit. Returns the exit status.
int run_main_loop(Program& p);

}  // namespace zeltra
