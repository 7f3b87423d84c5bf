/*
 * Drives VirtualPlatform with scripted keys, stop times and a serial peer, and checks the virtual
 * clock after the waits. The clock moves when a test waits, through idle, idle_ignoring_keys or a
 * read_key that finds no key, and a wait jumps to the earlier of its deadline and the next event.
 * So the order of calls within a test matters: an expected elapsed_us follows from the waits made
 * before it.
 */
#include "virtual/virtual_platform.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

#include "platform/keys.h"
#include "test_peers.h"
#include "virtual/virtual_serial.h"

namespace zeltra {
namespace {

TEST(VirtualPlatform, ScriptedKeysComeAtTheirTimesInTypingOrder) {
  VirtualPlatform vp;
  vp.type_at(2'000'000, "cd");
  vp.type_at(1'000'000, "ab");
  // Due together with "cd" but scripted later, so it comes after 'd'. It takes two reads,
  // keys::kExtended and then the code itself.
  vp.key_at(2'000'000, keys::kF7);
  EXPECT_FALSE(vp.key_waiting());
  vp.idle(INT64_MAX);
  EXPECT_EQ(vp.elapsed_us(), 1'000'000);
  ASSERT_TRUE(vp.key_waiting());
  EXPECT_EQ(vp.read_key(), 'a');
  EXPECT_EQ(vp.read_key(), 'b');
  EXPECT_FALSE(vp.key_waiting());
  // read_key waits (in virtual time) for the next key.
  EXPECT_EQ(vp.read_key(), 'c');
  EXPECT_EQ(vp.elapsed_us(), 2'000'000);
  EXPECT_EQ(vp.read_key(), 'd');
  EXPECT_EQ(vp.read_key(), keys::kExtended);
  EXPECT_EQ(vp.read_key(), keys::kF7);
  // The script is used up and no stop is set, so this read could never end; it throws instead of
  // hanging the test.
  EXPECT_THROW(vp.read_key(), std::logic_error);
}

TEST(VirtualPlatform, ReadKeyAfterTerminationGivesAKeyNothingActsOn) {
  VirtualPlatform vp;
  vp.type_at(5'000'000, "late");
  vp.stop_at(1'000'000);
  vp.idle(INT64_MAX);
  ASSERT_TRUE(vp.termination_requested());
  // The clock stays at the stop time, well before "late" is due. The key comes in two halves, and
  // key_waiting is true between them, so a caller that checks before fetching the second half
  // finds it.
  EXPECT_EQ(vp.read_key(), keys::kExtended);
  EXPECT_TRUE(vp.key_waiting());
  EXPECT_EQ(vp.read_key(), keys::kUnknown);
  EXPECT_EQ(vp.elapsed_us(), 1'000'000);
}

TEST(VirtualPlatform, IdleReturnsAtOnceWhileAKeyWaits) {
  VirtualPlatform vp;
  vp.type_at(0, "x");
  vp.idle(5'000'000);
  EXPECT_EQ(vp.elapsed_us(), 0);
}

TEST(VirtualPlatform, IdleIgnoringKeysMovesTimeOnWhileAKeyWaits) {
  // The main loop waits this way while a poll holds the keyboard locked: a key that is
  // already waiting must not turn the wait into a spin that never moves the clock.
  VirtualPlatform vp;
  vp.type_at(0, "x");
  vp.type_at(3'000'000, "y");
  vp.idle_ignoring_keys(500'000);
  EXPECT_EQ(vp.elapsed_us(), 500'000);
  vp.idle_ignoring_keys(INT64_MAX);  // the next key still to come is the next event
  EXPECT_EQ(vp.elapsed_us(), 3'000'000);
  // Neither wait took 'x' out of the queue, so it still comes before 'y', which fell due at
  // 3,000,000.
  EXPECT_EQ(vp.read_key(), 'x');
}

TEST(VirtualPlatform, IdleJumpsToTheEarliestEvent) {
  VirtualPlatform vp;
  vp.idle(750'000);
  EXPECT_EQ(vp.elapsed_us(), 750'000);
  vp.idle(100);  // a deadline in the past returns at once
  EXPECT_EQ(vp.elapsed_us(), 750'000);
  vp.type_at(900'000, "k");
  vp.idle(2'000'000);
  EXPECT_EQ(vp.elapsed_us(), 900'000);
  // Takes 'k' away; while it waited, the next unlimited idle would return at once and never reach
  // the stop time.
  vp.read_key();
  vp.stop_at(1'200'000);
  EXPECT_FALSE(vp.termination_requested());
  vp.idle(INT64_MAX);
  EXPECT_EQ(vp.elapsed_us(), 1'200'000);
  EXPECT_TRUE(vp.termination_requested());
  vp.idle(INT64_MAX);  // termination due: returns at once
  EXPECT_EQ(vp.elapsed_us(), 1'200'000);
}

TEST(VirtualPlatform, IdleWithNothingAheadIsATestBug) {
  VirtualPlatform vp;
  EXPECT_THROW(vp.idle(INT64_MAX), std::logic_error);
  testing_peers::ScriptedPeer silent;
  vp.attach_peer(&silent);
  // An open port with a peer that sends nothing schedules no event, so the wait still has no end
  // and must throw.
  ASSERT_EQ(vp.serial().open(0), 0);
  EXPECT_THROW(vp.idle(INT64_MAX), std::logic_error);
}

TEST(VirtualPlatform, ClockStartsAtTheGivenDateAndRollsOver) {
  // Hundredths drop the remainder: 1,234,567 us is 1 s and 23 hundredths. From 59.50 s, 600,000 us
  // passes the year's end by 10 hundredths. Forty days from January 31 are the 28 of February 2026
  // plus 12 in March.
  const struct {
    DateTime start;
    int64_t after_us;
    DateTime expected;
  } cases[] = {
      {{2026, 12, 23, 10, 0, 0, 0}, 0, {2026, 12, 23, 10, 0, 0, 0}},
      {{2026, 12, 23, 10, 0, 0, 0}, 1'234'567, {2026, 12, 23, 10, 0, 1, 23}},
      {{2026, 12, 31, 23, 59, 59, 50}, 600'000, {2027, 1, 1, 0, 0, 0, 10}},
      {{2028, 2, 28, 23, 0, 0, 0}, 3'600'000'000LL, {2028, 2, 29, 0, 0, 0, 0}},
      {{2027, 2, 28, 23, 0, 0, 0}, 3'600'000'000LL, {2027, 3, 1, 0, 0, 0, 0}},
      {{2026, 1, 31, 12, 0, 0, 0}, 40LL * 86'400'000'000LL, {2026, 3, 12, 12, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    VirtualPlatform vp(c.start);
    if (c.after_us > 0) vp.idle(c.after_us);
    DateTime t = vp.now();
    SCOPED_TRACE(date_text(c.expected) + " " + time_text(c.expected));
    EXPECT_EQ(t.year, c.expected.year);
    EXPECT_EQ(t.month, c.expected.month);
    EXPECT_EQ(t.day, c.expected.day);
    EXPECT_EQ(t.hour, c.expected.hour);
    EXPECT_EQ(t.minute, c.expected.minute);
    EXPECT_EQ(t.second, c.expected.second);
    EXPECT_EQ(t.hundredths, c.expected.hundredths);
    EXPECT_EQ(vp.monotonic_us(), c.after_us);
  }
}

TEST(VirtualPlatform, VideoModeCanBeMadeToFail) {
  VirtualPlatform vp;
  EXPECT_TRUE(vp.set_video_mode());
  EXPECT_EQ(vp.console().video_config().mode, 18);
  vp.restore_video_mode();
  vp.set_video_mode_fails(true);
  EXPECT_FALSE(vp.set_video_mode());
}

// An hour of half-second polls against an echoing peer: every frame and every echo counted,
// nothing lost, the clock where it should be.
TEST(VirtualPlatform, AnHourOfPollingRunsThrough) {
  VirtualPlatform vp;
  testing_peers::ScriptedPeer peer;
  peer.echo = true;
  vp.attach_peer(&peer);
  SerialService& s = vp.virtual_serial();
  ASSERT_EQ(s.open(0), 0);
  int received = 0;
  s.install_receive_notification([&](int, uint8_t) {
    ++received;
    return 0;
  });
  const std::string frame = "<1/PACOS_\r";
  const int64_t hour = 3'600'000'000LL;
  int frames = 0;
  int32_t reply_countdown = 0;
  // Rounds start at fixed multiples of 500,000 us, so the time a round spends sending and waiting
  // does not add up from one to the next.
  for (int64_t next = 0; next < hour; next += 500'000) {
    while (vp.elapsed_us() < next) vp.idle(next);
    s.write(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
    while (!s.transmitter_empty()) vp.idle(INT64_MAX);
    reply_countdown = 36;
    int t = s.start_countdown(&reply_countdown, [](int) {});
    vp.idle(vp.elapsed_us() + 20'000);
    // The timer was given the address of reply_countdown, so it is cancelled before the next round
    // refills that variable and starts another.
    s.cancel_timer(t);
    while (s.read_byte() != serial_status::kEmpty) {
    }
    ++frames;
  }
  // 3,600,000,000 / 500,000 gives 7200 rounds; at 10 bytes a frame the peer echoes 72,000 bytes.
  EXPECT_EQ(frames, 7200);
  EXPECT_EQ(received, 7200 * static_cast<int>(frame.size()));
  EXPECT_EQ(vp.bytes_written().size(), 7200 * frame.size());
  EXPECT_GE(vp.elapsed_us(), hour - 500'000);
}

}  // namespace
}  // namespace zeltra
