#pragma once
#include <cstdint>

#include "state/program.h"

namespace zeltra {

// One step of the half-second clock: tick_counter advances whenever the hundredths cross
// 50 or wrap to 0, by every such boundary passed since the last step, so a loop that slept
// through several half-seconds counts them all (up to 127, where the counter stops; every
// rule that reads it only asks whether a threshold is reached). Returns how many it counted.
int clock_step(Program& p);

// How many half-second boundaries lie in `elapsed_us` of the monotonic clock when the clock's
// half (hundredths below 50 or not) changed over it (`phase_changed`) or did not: the whole
// half-seconds elapsed, or one more, whichever has the parity the change says.
int half_seconds_crossed(int64_t elapsed_us, bool phase_changed);

// Monotonic time of the next half-second boundary of the time of day (never now, so a
// caller that idles until it cannot spin).
int64_t next_half_second_us(Program& p);
// Monotonic time of the `n`th half-second boundary from now (n >= 1; the first is
// next_half_second_us).
int64_t half_second_boundary_us(Program& p, int n);
// The first half-second boundary at or after `due_us` (monotonic): the moment the main loop
// sees that a deadline has passed, as it did when it woke at every boundary.
int64_t first_boundary_after_us(Program& p, int64_t due_us);

// Idles until the next half-second boundary or an earlier event.
void idle_to_half_second(Program& p);

// Waits until the time of day's hundredths are 5 or less: the start of a second.
void wait_for_start_of_second(Program& p);

// Waits for one keystroke and discards it (both codes of an extended key).
void wait_for_any_key(Program& p);

// Waits `ticks` timer ticks on a countdown of its own, idling; keys stay unread and
// received bytes stay queued meanwhile. A reply countdown that is running is not touched.
void notice_pause(Program& p, int ticks);

// During start-up a termination signal ends the run at once, in the orderly way.
void stop_if_terminated(Program& p);

}  // namespace zeltra
