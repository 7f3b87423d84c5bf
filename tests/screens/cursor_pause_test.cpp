#include <gtest/gtest.h>

#include "screens/cursor_pause.h"
#include "screens_fixture.h"
#include "state/fields.h"

namespace zeltra::test {
namespace {

TEST(BlinkingCursorPause, WaitsForTwoHalfSecondsAndBlinksWithoutSpinning) {
  TestPlatform platform{kScreenClock};
  Program p(platform);
  platform.run_to(200'000);  // 0.20 s into a second
  p.core.tick_counter = 4;
  p.core.cursor_tick = 4;
  p.core.half_phase = 0;
  blinking_cursor_pause(p);
  EXPECT_EQ(p.core.tick_counter, 6);
  EXPECT_EQ(platform.elapsed_us(), 1'000'000);  // ended at the second boundary, not later
  EXPECT_LE(platform.idles, 3);                  // slept between boundaries
  EXPECT_FALSE(platform.console().cursor_shown());  // even count: hidden
  EXPECT_EQ(p.core.cursor_tick, 6);
}

TEST(BlinkingCursorPause, ShowsCursorAfterAnOddCount) {
  TestPlatform platform{kScreenClock};
  Program p(platform);
  platform.run_to(700'000);  // second half: phase already 1
  p.core.tick_counter = 1;
  p.core.cursor_tick = 1;
  p.core.half_phase = 1;
  blinking_cursor_pause(p);
  EXPECT_EQ(p.core.tick_counter, 3);
  EXPECT_TRUE(platform.console().cursor_shown());
}

TEST(BlinkingCursorPause, AWaitingKeyDoesNotShortenIt) {
  TestPlatform platform{kScreenClock};
  Program p(platform);
  platform.type('a');
  platform.run_to(100'000);
  blinking_cursor_pause(p);
  EXPECT_EQ(platform.elapsed_us(), 1'000'000);
  EXPECT_LE(platform.idles, 3);
  EXPECT_EQ(platform.keys_left(), 1u);  // the key is left for the main loop
}

TEST(BlinkingCursorPause, AWaitingKeyCannotHangItWhereWaitsEndAtKeys) {
  TestPlatform platform{kScreenClock};
  platform.can_ignore_keys = false;
  Program p(platform);
  platform.type('a');
  platform.run_to(100'000);
  blinking_cursor_pause(p);  // returns although this clock cannot move
  EXPECT_EQ(platform.keys_left(), 1u);
}

}  // namespace
}  // namespace zeltra::test
