#include "state/waits.h"

#include <algorithm>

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

void notice_pause(Program& p, int ticks) {
  Platform& platform = p.platform;
  SerialService& serial = platform.serial();
  int32_t count = ticks;
  const int timer = serial.start_countdown(&count);
  // A timer service that does not count must not hold the program for ever: the pause
  // also ends once its time has passed on the monotonic clock, with a tick to spare.
  const int64_t tick_us = static_cast<int64_t>(1e6 / SerialService::kTicksPerSecond);
  const int64_t latest = platform.monotonic_us() + (ticks + 1) * tick_us;
  while (count > 0 && !platform.termination_requested()) {
    const int64_t now = platform.monotonic_us();
    if (now >= latest) break;
    platform.idle_ignoring_keys(std::min(now + tick_us, latest));
  }
  serial.cancel_timer(timer);
}

}  // namespace zeltra
