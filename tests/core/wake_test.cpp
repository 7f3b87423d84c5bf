// When the main loop sleeps: the half-second clock counted from the monotonic clock, and the
// deadline it waits for (the schedule's next tick, the blink, the fault watch, the edit's
// time-out, the metrics file).
#include <gtest/gtest.h>

#include <climits>

#include "commands/safe_edit.h"
#include "core/schedule.h"
#include "core_fixture.h"

namespace zeltra::testing {
namespace {

constexpr int64_t kHalf = 500'000;

struct Crossing {
  int64_t elapsed_us;
  bool phase_changed;
  int crossed;
};

TEST(HalfSecondClock, BoundariesCrossedFollowTheElapsedTimeAndTheHalfThatChanged) {
  for (const Crossing& k : {
           Crossing{0, false, 0},             // the same moment
           Crossing{0, true, 1},              // a boundary between two close readings
           Crossing{kHalf - 1, false, 0},     // less than half a second, same half
           Crossing{kHalf - 1, true, 1},      //   and across a boundary
           Crossing{kHalf + 1, true, 1},      // just over: one boundary ...
           Crossing{kHalf + 1, false, 2},     // ... or two, the half says which
           Crossing{3 * kHalf + 7, true, 3},  // a sleep through several half-seconds
           Crossing{3 * kHalf + 7, false, 4},
           Crossing{-5, false, 0},            // never backwards
           Crossing{1000 * kHalf, false, 128},  // bounded: the counter stops at 127 anyway
       }) {
    EXPECT_EQ(half_seconds_crossed(k.elapsed_us, k.phase_changed), k.crossed)
        << k.elapsed_us << " " << k.phase_changed;
  }
}

class Clock : public InTempDir {
 protected:
  void sleep_until(int64_t t_us) { vp.idle_ignoring_keys(t_us); }
  VirtualPlatform vp;  // starts at a whole second
  std::unique_ptr<Program> p = std::make_unique<Program>(vp);
};

TEST_F(Clock, AStepAfterALongSleepCountsEveryHalfSecondThatPassed) {
  EXPECT_EQ(clock_step(*p), 0);  // hundredths 0: the first half of a second
  sleep_until(3 * kHalf + 200'000);  // boundaries at 0.5, 1.0 and 1.5 s
  EXPECT_EQ(clock_step(*p), 3);
  EXPECT_EQ(p->core.tick_counter, 3);
  EXPECT_EQ(p->core.half_phase, 1);
  sleep_until(3 * kHalf + 250'000);  // the same half-second
  EXPECT_EQ(clock_step(*p), 0);
  sleep_until(10 * kHalf);  // 1.75 s -> 5.0 s: boundaries at 2.0, 2.5 ... 5.0
  EXPECT_EQ(clock_step(*p), 7);
  EXPECT_EQ(p->core.tick_counter, 10);
  EXPECT_EQ(p->core.half_phase, 0);
}

TEST_F(Clock, TheCounterStopsAt127InsteadOfTurningNegative) {
  clock_step(*p);
  p->core.tick_counter = 100;
  sleep_until(3600LL * 1'000'000);
  clock_step(*p);
  EXPECT_EQ(p->core.tick_counter, 127);
  sleep_until(3601LL * 1'000'000);
  clock_step(*p);
  EXPECT_EQ(p->core.tick_counter, 127);
}

TEST_F(Clock, TheFirstStepCountsAtOnceInTheSecondHalfOfASecond) {
  sleep_until(600'000);  // hundredths 60, half_phase still 0
  EXPECT_EQ(clock_step(*p), 1);
  EXPECT_EQ(p->core.tick_counter, 1);
}

TEST_F(Clock, BoundariesAheadAndTheFirstOneAtOrAfterADeadline) {
  sleep_until(1'234'567);  // hundredths 23: the next boundary is 270 ms on
  EXPECT_EQ(next_half_second_us(*p), 1'504'567);
  EXPECT_EQ(half_second_boundary_us(*p, 1), 1'504'567);
  EXPECT_EQ(half_second_boundary_us(*p, 4), 1'504'567 + 3 * kHalf);
  EXPECT_EQ(first_boundary_after_us(*p, 0), 1'504'567);
  EXPECT_EQ(first_boundary_after_us(*p, 1'504'567), 1'504'567);
  EXPECT_EQ(first_boundary_after_us(*p, 1'504'568), 1'504'567 + kHalf);
  EXPECT_EQ(first_boundary_after_us(*p, 1'504'567 + 2 * kHalf), 1'504'567 + 2 * kHalf);
}

// A program on a page, between two polls, with nothing else going on.
class Wake : public Clock {
 protected:
  Wake() {
    p->core.config.redundant_flag = 1;
    p->core.config.user_br = 0;
    p->screens.current_screen = Screen::Status;
    p->core.switch_slot_done = 1;
    p->core.unit_a_slot_done = 1;
    p->core.unit_b_slot_done = 1;
    for (Unit u : kUnits) p->link.no_comm[u] = 0;
    sleep_until(20 * 1'000'000);  // a whole second: boundaries at whole half-seconds
    clock_step(*p);
    now = vp.monotonic_us();
  }
  int64_t now = 0;
};

struct Waiting {
  const char* what;
  Screen screen;
  int t;
  uint8_t switch_done, a_done, b_done;
  uint8_t user_br;
  int ahead;
};

TEST_F(Wake, TheScheduleSaysHowManyTicksAheadItsNextRuleHolds) {
  for (const Waiting& k : {
           Waiting{"the switch unit's slot is open", Screen::Status, 0, 0, 1, 1, 0, 0},
           Waiting{"Unit A's slot opens at T1", Screen::Status, 3, 1, 0, 1, 0, 5},
           Waiting{"Unit A's slot at the slow rates' T1", Screen::Status, 3, 1, 0, 1, 4, 9},
           Waiting{"Unit B's slot opens at T2", Screen::Status, 9, 1, 1, 0, 0, 7},
           Waiting{"a slot past its start is due now", Screen::Status, 17, 1, 1, 0, 0, 0},
           Waiting{"the cycle wraps at T3", Screen::Status, 20, 1, 1, 1, 0, 4},
           Waiting{"the comm page's cycle too", Screen::CommUtil, 22, 1, 1, 1, 0, 2},
           Waiting{"a counter stopped at 127", Screen::Preselect, 127, 1, 1, 1, 0, 0},
       }) {
    SCOPED_TRACE(k.what);
    p->screens.current_screen = k.screen;
    p->core.tick_counter = static_cast<int8_t>(k.t);
    p->core.switch_slot_done = k.switch_done;
    p->core.unit_a_slot_done = k.a_done;
    p->core.unit_b_slot_done = k.b_done;
    p->core.config.user_br = k.user_br;
    EXPECT_EQ(schedule_ticks_ahead(*p), k.ahead);
  }
}

TEST_F(Wake, OnlyAnEventMovesTheScheduleWhileACommandOrAnEditIsOpenOrOffTheFieldPages) {
  p->core.tick_counter = 3;
  p->core.unit_a_slot_done = 0;
  p->link.command_outstanding = 1;
  EXPECT_EQ(schedule_ticks_ahead(*p), kNoScheduleTick);
  p->link.command_outstanding = 0;
  p->commands.field_edit_active = 1;
  EXPECT_EQ(schedule_ticks_ahead(*p), kNoScheduleTick);
  p->commands.field_edit_active = 0;
  p->screens.current_screen = Screen::Terminal;
  EXPECT_EQ(schedule_ticks_ahead(*p), kNoScheduleTick);
  // A re-read asked for on the status page goes out as soon as nothing is outstanding.
  p->screens.current_screen = Screen::Status;
  p->link.status_reread_request = Unit::A;
  EXPECT_EQ(schedule_ticks_ahead(*p), 0);
}

TEST_F(Wake, TheLoopSleepsUntilTheSlotUnlessTheBlinkIsSeen) {
  p->core.tick_counter = 3;
  p->core.unit_a_slot_done = 0;
  EXPECT_EQ(next_wake_us(*p), now + 5 * kHalf);
  vp.set_cursor_blink(CursorBlink::ByProgram);
  EXPECT_EQ(next_wake_us(*p), now + kHalf);
  // A terminal blinks its cursor itself, and the loop shows it steadily.
  vp.set_cursor_blink(CursorBlink::ByDisplay);
  vp.console().show_cursor(true);
  EXPECT_EQ(next_wake_us(*p), now + 5 * kHalf);
  // A window whose blink stopped while the cursor was hidden wakes once to show it.
  vp.console().show_cursor(false);
  EXPECT_EQ(next_wake_us(*p), now + kHalf);
}

TEST_F(Wake, TheFaultWatchWakesTheLoopAtTheFirstTickAfterItIsDue) {
  p->screens.current_screen = Screen::CommUtil;
  p->core.tick_counter = 5;  // the cycle wraps 19 ticks on
  for (Unit u : kUnits) p->link.faults_read_us[u] = now;
  p->link.faults_read_us[Unit::B] = now - 7'700'000;  // due 2.3 s on
  EXPECT_EQ(next_wake_us(*p), now + 5 * kHalf);
  // A silent unit is not watched: the next one is due 10 s on.
  p->link.no_comm[Unit::B] = 1;
  EXPECT_EQ(next_wake_us(*p), now + 19 * kHalf);
  // On a page without polls of its own the watch asks a silent unit who it is.
  p->screens.current_screen = Screen::Terminal;
  p->link.identity_asked_us[Unit::B] = now - 4'000'000;
  EXPECT_EQ(next_wake_us(*p), now + 12 * kHalf);
  // The status page's own polls read the faults: no watch there.
  p->screens.current_screen = Screen::Status;
  p->link.no_comm[Unit::B] = 0;
  EXPECT_EQ(next_wake_us(*p), now + 19 * kHalf);
}

TEST_F(Wake, AnOpenEditWakesTheLoopForItsTimeOut) {
  p->commands.field_edit_active = 1;
  p->commands.edit_key_us = now - 12'345'678;
  EXPECT_EQ(edit_abandon_due_us(*p), now + kEditTimeoutUs - 12'345'678);
  EXPECT_EQ(next_wake_us(*p), now + 36 * kHalf);  // 17.65 s on, seen at the tick after
  // A setting on its way holds the time-out: its reply or its time-out comes first.
  p->link.command_outstanding = 1;
  EXPECT_EQ(next_wake_us(*p), INT64_MAX);
}

TEST_F(Wake, WithNothingDueOnlyAnEventWakesTheLoop) {
  // A poll waits for its reply or its time-out, both events.
  p->link.command_outstanding = 1;
  EXPECT_EQ(next_wake_us(*p), INT64_MAX);
  // The metrics file is written at least every 15 s.
  p->outside.metrics_path = "zeltra.prom";
  p->outside.metrics_written = true;
  p->outside.metrics_written_us = now - 1'000'000;
  EXPECT_EQ(next_wake_us(*p), now + 28 * kHalf);
}

}  // namespace
}  // namespace zeltra::testing
