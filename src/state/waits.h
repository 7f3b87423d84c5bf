#pragma once
#include <cstdint>

#include "state/program.h"

namespace zeltra {

// One step of the half-second clock: tick_counter advances whenever the hundredths cross
// 50 or wrap to 0.
void clock_step(Program& p);

// Monotonic time of the next half-second boundary of the time of day (never now, so a
// caller that idles until it cannot spin).
int64_t next_half_second_us(Program& p);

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
