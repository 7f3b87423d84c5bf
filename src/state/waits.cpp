#include "state/waits.h"

#include <algorithm>
#include <cstdint>

#include "platform/keys.h"
#include "state/program_exit.h"

namespace zeltra {

namespace {

constexpr int64_t kHalfSecondUs = 500'000;

}  // namespace

int half_seconds_crossed(int64_t elapsed_us, bool phase_changed) {
  if (elapsed_us < 0) elapsed_us = 0;
  const int64_t whole = std::min<int64_t>(elapsed_us / kHalfSecondUs, INT8_MAX + 1);
  const bool odd = (whole & 1) != 0;
  return static_cast<int>(odd == phase_changed ? whole : whole + 1);
}

int clock_step(Program& p) {
  const int h = p.platform.now().hundredths;
  const int64_t now_us = p.platform.monotonic_us();
  CoreState& c = p.core;
  const uint8_t phase = h >= 50 ? 1 : 0;
  const bool changed = phase != c.half_phase;
  // The first step counts as the hundredths say (half_phase starts at 0, so it may count at
  // once); after that, the monotonic clock says how many boundaries went by.
  const int crossed = c.clock_step_us < 0 ? (changed ? 1 : 0)
                                          : half_seconds_crossed(now_us - c.clock_step_us, changed);
  c.clock_step_us = now_us;
  c.half_phase = phase;
  c.tick_counter = static_cast<int8_t>(std::min(int{c.tick_counter} + crossed, int{INT8_MAX}));
  return crossed;
}

int64_t next_half_second_us(Program& p) { return half_second_boundary_us(p, 1); }

int64_t half_second_boundary_us(Program& p, int n) {
  const int h = p.platform.now().hundredths;
  const int64_t to_boundary = int64_t{50 - h % 50} * 10000;
  return p.platform.monotonic_us() + to_boundary + int64_t{std::max(n, 1) - 1} * kHalfSecondUs;
}

int64_t first_boundary_after_us(Program& p, int64_t due_us) {
  const int64_t first = next_half_second_us(p);
  if (due_us <= first) return first;
  return first + (due_us - first + kHalfSecondUs - 1) / kHalfSecondUs * kHalfSecondUs;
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
  SerialTimers& timers = platform.timers();
  int32_t count = ticks;
  const int timer = timers.start_countdown(&count);
  // A timer service that does not count must not hold the program for ever: the pause
  // also ends once its time has passed on the monotonic clock, with a tick to spare.
  const int64_t tick_us = static_cast<int64_t>(1e6 / SerialTimers::kTicksPerSecond);
  const int64_t latest = platform.monotonic_us() + (ticks + 1) * tick_us;
  while (count > 0 && !platform.termination_requested()) {
    const int64_t now = platform.monotonic_us();
    if (now >= latest) break;
    platform.idle_ignoring_keys(std::min(now + tick_us, latest));
  }
  timers.cancel_timer(timer);
}

}  // namespace zeltra
