#pragma once
#include "core/program.h"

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

// One step of the half-second clock: tick_counter advances whenever the hundredths cross
// 50 or wrap to 0.
void clock_step(Program& p);

// Stores one received byte behind the reply so far, always terminated; "]" completes the
// reply. Never writes past reply_buffer.
void store_received_byte(CoreState& c, uint8_t byte);

// Clears field_edit_active and the three edit_hold flags.
void end_field_edit(Program& p);

// Serial notifications: each only raises its flag.
int receive_callback(Program& p, int port, uint8_t byte);
void reply_timeout_callback(Program& p, int timer);

// Sets the port's line parameters from baud_text and user_ps and installs receive_callback
// again right after.
void set_line_parameters(Program& p);

// Writes "ERROR: <message>" to the error stream after the display and the port have been
// released, and ends the program with status 1.
[[noreturn]] void report_error(Program& p, const char* message);

}  // namespace zeltra
