#include "platform/tick_timers.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "virtual/virtual_platform.h"
#include "virtual/virtual_serial.h"

namespace zeltra {
namespace {

TEST(TickTimers, TicksFollowAFixedOriginWithoutDrift) {
  TickTimers timers(1'000);
  EXPECT_EQ(timers.tick_time_us(0), 1'000);
  // 18.2 ticks a second: tick 182 lands exactly ten seconds after the origin.
  EXPECT_EQ(timers.tick_time_us(182), 1'000 + 10'000'000);
  EXPECT_EQ(timers.tick_time_us(182 * 3600), 1'000 + 36'000'000'000LL);
  for (int64_t k : {1, 2, 17, 18, 36, 1000, 65536}) {
    EXPECT_EQ(timers.tick_index_at(timers.tick_time_us(k)), k) << k;
    EXPECT_EQ(timers.tick_index_at(timers.tick_time_us(k) - 1), k - 1) << k;
  }
}

TEST(TickTimers, CatchingUpDecrementsByEveryMissedTick) {
  TickTimers timers(0);
  int32_t slow = 20;
  int32_t quick = 3;
  int fired = 0;
  timers.start(&slow, {});
  timers.start(&quick, [&](int) { ++fired; });
  timers.run_until(timers.tick_time_us(10));
  EXPECT_EQ(slow, 10);
  EXPECT_EQ(quick, 0);
  EXPECT_EQ(fired, 1);
  timers.run_until(timers.tick_time_us(30));
  EXPECT_EQ(slow, 0);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(timers.running());
  EXPECT_EQ(timers.next_tick_due_us(), INT64_MAX);
}

TEST(TickTimers, FirstDecrementComesAtTheNextTickAfterTheStart) {
  TickTimers timers(0);
  // Idle for a while with no timer: the tick count follows the clock without ticking.
  timers.run_until(5'000'000);
  int32_t count = 2;
  timers.start(&count, {});
  EXPECT_EQ(timers.next_tick_due_us(), timers.tick_time_us(timers.tick_index_at(5'000'000) + 1));
  timers.run_until(timers.next_tick_due_us());
  EXPECT_EQ(count, 1);
}

TEST(TickTimers, NotificationsMayStartAndCancelTimers) {
  TickTimers timers(0);
  int32_t first = 1;
  int32_t victim = 5;
  int32_t rearmed = 0;
  std::vector<int> order;
  int victim_handle = 0;
  timers.start(&first, [&](int) {
    order.push_back(1);
    timers.cancel(victim_handle);
    // Many starts force the list to grow while it is being walked.
    for (int i = 0; i < 50; ++i) {
      rearmed = 2;
      timers.start(&rearmed, [&](int) { order.push_back(2); });
    }
  });
  victim_handle = timers.start(&victim, [&](int) { order.push_back(99); });
  timers.run_until(timers.tick_time_us(1));
  EXPECT_EQ(victim, 5);  // cancelled before it was decremented in that tick
  EXPECT_EQ(rearmed, 2);  // new timers start counting from the next tick
  timers.run_until(timers.tick_time_us(3));
  EXPECT_EQ(rearmed, 0);
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order.front(), 1);
  for (std::size_t i = 1; i < order.size(); ++i) EXPECT_EQ(order[i], 2);
  EXPECT_FALSE(timers.running());
}

TEST(TickTimers, CancelAndReleaseStopTimers) {
  TickTimers timers(0);
  int32_t a = 5, b = 5, c = 5;
  int fired = 0;
  auto count_it = [&](int) { ++fired; };
  int ha = timers.start(&a, count_it);
  timers.start(&b, count_it);
  timers.cancel(ha);
  timers.cancel(12345);  // unknown handle: nothing happens
  timers.run_until(timers.tick_time_us(2));
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 3);
  timers.start(&c, count_it);
  timers.release_all();
  EXPECT_FALSE(timers.running());
  timers.run_until(timers.tick_time_us(20));
  EXPECT_EQ(b, 3);
  EXPECT_EQ(c, 5);
  EXPECT_EQ(fired, 0);
}

// The serial service's timers on the virtual clock.
class VirtualTimers : public ::testing::Test {
 protected:
  VirtualPlatform vp;
  SerialService& serial = vp.virtual_serial();
  TickTimers ref{0};
};

TEST_F(VirtualTimers, CountdownOf36TicksFiresOnceAtAbout2Seconds) {
  int32_t count = 36;
  int fired = 0;
  int64_t fired_at = -1;
  int handle = serial.start_countdown(&count, [&](int) {
    ++fired;
    fired_at = vp.elapsed_us();
  });
  EXPECT_GT(handle, 0);
  while (fired == 0) vp.idle(INT64_MAX);
  EXPECT_EQ(fired_at, ref.tick_time_us(36));
  EXPECT_NEAR(fired_at / 1e6, 1.978, 0.001);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(serial.next_tick_due_us(), INT64_MAX);
  vp.idle(10'000'000);
  EXPECT_EQ(fired, 1);
}

TEST_F(VirtualTimers, CancelledCountdownNeverFires) {
  int32_t count = 36;
  int fired = 0;
  int handle = serial.start_countdown(&count, [&](int) { ++fired; });
  vp.idle(1'000'000);
  EXPECT_EQ(vp.elapsed_us(), ref.tick_time_us(1));  // idle stops at each tick a timer needs
  while (vp.elapsed_us() < 1'000'000) vp.idle(1'000'000);
  int32_t left = count;
  EXPECT_EQ(left, 36 - ref.tick_index_at(1'000'000));
  serial.cancel_timer(handle);
  vp.idle(5'000'000);
  EXPECT_EQ(vp.elapsed_us(), 5'000'000);
  EXPECT_EQ(count, left);
  EXPECT_EQ(fired, 0);
}

TEST_F(VirtualTimers, CountdownWithoutNotificationCountsToZeroAndStops) {
  int32_t count = 10;
  serial.start_countdown(&count);
  while (count > 0) vp.idle(INT64_MAX);
  EXPECT_EQ(vp.elapsed_us(), ref.tick_time_us(10));
  vp.idle(3'000'000);
  EXPECT_EQ(count, 0);
}

TEST_F(VirtualTimers, WaitTicksReturnsAfterThatManyTicks) {
  serial.wait_ticks(27);
  EXPECT_EQ(vp.elapsed_us(), ref.tick_time_us(27));
  serial.wait_ticks(0);
  EXPECT_EQ(vp.elapsed_us(), ref.tick_time_us(27));
}

// The service's own pauses pass even while a key waits or the program is ending, and the
// line keeps running meanwhile.
TEST_F(VirtualTimers, WaitTicksPassesWhileAKeyWaitsOrTerminationIsDue) {
  vp.type_at(0, "k");
  serial.wait_ticks(5);
  EXPECT_EQ(vp.elapsed_us(), ref.tick_time_us(5));
  vp.stop_at(vp.elapsed_us());
  ASSERT_TRUE(vp.termination_requested());
  serial.wait_ticks(5);
  EXPECT_EQ(vp.elapsed_us(), ref.tick_time_us(10));
  EXPECT_EQ(vp.read_key(), 'k');
}

}  // namespace
}  // namespace zeltra
