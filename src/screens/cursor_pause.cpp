#include "screens/cursor_pause.h"

#include "screens/console.h"
#include "state/fields.h"
#include "state/waits.h"

namespace zeltra {

namespace {

// Microseconds from `t` to the next half-second boundary of the clock.
int64_t until_next_half_second(const DateTime& t) {
  const int h = t.hundredths;
  const int left = h < 50 ? 50 - h : 100 - h;
  return static_cast<int64_t>(left) * 10'000;
}

}  // namespace

void blinking_cursor_pause(Program& p) {
  Platform& platform = p.platform;
  int advances = 0;
  while (advances < 2) {
    advances += clock_step(p);
    if (p.core.tick_counter != p.core.cursor_tick) {
      p.core.cursor_tick = p.core.tick_counter;
      con(p).show_cursor((p.core.tick_counter & 1) != 0);
    }
    if (advances >= 2 || platform.termination_requested()) break;
    // Nothing happens between boundaries: sleep until the next one instead of re-reading
    // the clock in a loop. Keys stay unread here, so a waiting key must not end the sleep.
    const int64_t before_us = platform.monotonic_us();
    platform.idle_ignoring_keys(before_us + until_next_half_second(platform.now()));
    // A platform that cannot wait past a waiting key returns at once; where its clock only
    // moves while the program idles, time would then stand still for ever: end the pause
    // rather than hang.
    if (platform.monotonic_us() == before_us && platform.key_waiting()) break;
  }
}

}  // namespace zeltra
