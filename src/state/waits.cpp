#include "state/waits.h"

#include "platform/keys.h"
#include "state/program_exit.h"

namespace zeltra {

void clock_step(Program& p) {
  const int h = p.platform.now().hundredths;
  CoreState& c = p.core;
  if (h < 50 && c.half_phase == 1) {
    ++c.tick_counter;
    c.half_phase = 0;
  } else if (h >= 50 && c.half_phase == 0) {
    ++c.tick_counter;
    c.half_phase = 1;
  }
}

int64_t next_half_second_us(Program& p) {
  const int h = p.platform.now().hundredths;
  const int64_t to_boundary = int64_t{50 - h % 50} * 10000;
  return p.platform.monotonic_us() + to_boundary;
}

void idle_to_half_second(Program& p) { p.platform.idle(next_half_second_us(p)); }

void wait_for_start_of_second(Program& p) {
  for (;;) {
    stop_if_terminated(p);
    const int h = p.platform.now().hundredths;
    if (h <= 5) return;
    // The platform wakes at once while a key waits; the key is for the main loop, so the
    // wait ends here rather than spinning until the second begins.
    if (p.platform.key_waiting()) return;
    p.platform.idle(p.platform.monotonic_us() + int64_t{100 - h} * 10000);
  }
}

void wait_for_any_key(Program& p) {
  while (!p.platform.key_waiting()) {
    stop_if_terminated(p);
    p.platform.idle(INT64_MAX);
  }
  if (p.platform.read_key() == keys::kExtended) p.platform.read_key();
}

void stop_if_terminated(Program& p) {
  if (!p.platform.termination_requested()) return;
  release_platform(p);
  throw ProgramExit{0};
}

}  // namespace zeltra
