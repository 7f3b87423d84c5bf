// The main loop sleeps through the half-second ticks at which nothing is due: what goes out
// on the line, and when, is the same as when it woke at every tick; and a sleep far longer
// than planned is caught up with the schedule's order kept.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/main_loop.h"
#include "core/startup.h"
#include "platform/keys.h"
#include "program_fixture.h"
#include "sim/line_peer.h"
#include "support/temp_dir.h"
#include "virtual/virtual_platform.h"

namespace zeltra::integration {
namespace {

// Each frame from the PC with the moment its CR reached the equipment; all else passes on.
class TimedPeer : public SerialPeer {
 public:
  explicit TimedPeer(SerialPeer& inner) : inner_(inner) {}
  void byte_from_pc(const LineByte& b, int64_t t_us) override {
    if (b.byte == '\r') {
      frames.emplace_back(t_us, current_);
      current_.clear();
    } else {
      current_ += static_cast<char>(b.byte);
    }
    inner_.byte_from_pc(b, t_us);
  }
  int64_t next_send_us() const override { return inner_.next_send_us(); }
  bool take_byte(int64_t now_us, LineByte& out) override { return inner_.take_byte(now_us, out); }

  std::vector<std::pair<int64_t, std::string>> frames;

 private:
  SerialPeer& inner_;
  std::string current_;
};

struct LineRun {
  std::vector<std::pair<int64_t, std::string>> frames;
  int waits = 0;  // how often the loop idled
};

struct Scene {
  const char* name;
  bool redundant;
  int page_key;  // 0: stay on the status page
  bool unit_b_silent;
};

void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

// The whole program for `us` of virtual time; `blink_seen` makes the loop wake at every
// half-second tick for the cursor, as it did for everything before it learnt to sleep.
LineRun run_scene(const Scene& s, bool blink_seen, int64_t us) {
  test::TempDir dir;
  VirtualPlatform vp;
  vp.set_cursor_blink(blink_seen ? CursorBlink::ByProgram : CursorBlink::Unseen);
  EquipmentLinePeer equipment(s.redundant ? sim::Setup::Redundant : sim::Setup::Single);
  if (s.unit_b_silent) equipment.equipment().transceiver(sim::UnitId::B).silent = true;
  TimedPeer peer(equipment);
  vp.attach_peer(&peer);
  std::ofstream("zeltra.ini") << "redundant_flag = " << (s.redundant ? 1 : 0)
                              << "\nuser_addr = 1\ncom_port = 0\nuser_br = 0\nuser_ps = 0\n";
  auto p = std::make_unique<Program>(vp);
  EXPECT_EQ(start_up(*p), 0);
  p->screens.banner_timed_out_us = -1;
  if (s.page_key != 0) vp.key_at(vp.elapsed_us() + 3 * kSecond, s.page_key);
  LineRun run;
  const int64_t until = vp.elapsed_us() + us;
  while (vp.elapsed_us() < until) {
    if (main_loop_pass(*p) != PassResult::Idle) continue;
    ++run.waits;
    idle_after_pass(*p, until);
  }
  vp.attach_peer(nullptr);
  run.frames = peer.frames;
  return run;
}

class IdleWakes : public ::testing::TestWithParam<Scene> {};

TEST_P(IdleWakes, TheLineSeesTheSameFramesAtTheSameMomentsAsWhenTheLoopWokeAtEveryTick) {
  const LineRun every_tick = run_scene(GetParam(), true, 120 * kSecond);
  const LineRun sleeping = run_scene(GetParam(), false, 120 * kSecond);
  ASSERT_GT(every_tick.frames.size(), 20u);
  EXPECT_EQ(sleeping.frames, every_tick.frames);
  // And it did sleep through ticks: the blink alone wakes it 240 times in two minutes.
  EXPECT_LT(sleeping.waits + 150, every_tick.waits);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, IdleWakes,
    ::testing::Values(Scene{"status_redundant", true, 0, false},
                      Scene{"status_single", false, 0, false},
                      Scene{"status_unit_b_silent", true, 0, true},
                      Scene{"preselect_redundant", true, keys::kF2, false},
                      Scene{"comm_redundant", true, keys::kF3, false},
                      Scene{"terminal_page_fault_watch", true, keys::kF4, false},
                      Scene{"terminal_page_unit_b_silent", true, keys::kF4, true}),
    [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });

class CursorBlinkStops : public ProgramOnTheLine {};

// A window left without a key stops blinking its cursor: from the next half-second on the
// cursor is shown, whichever phase the blink was in, and the loop no longer wakes for it.
TEST_F(CursorBlinkStops, TheCursorIsLeftShownAndTheLoopSleepsThroughTheTicks) {
  vp.set_cursor_blink(CursorBlink::ByProgram);
  start(true);
  run_for(10 * kSecond);
  bool was_hidden = false;
  run_until(vp.elapsed_us() + 3 * kSecond, [&] { return was_hidden = !vp.console().cursor_shown(); });
  ASSERT_TRUE(was_hidden) << "the program's blink hides the cursor every other half-second";

  // The blink stops between the pass that hid the cursor and the loop's wait.
  vp.set_cursor_blink(CursorBlink::ByDisplay);
  const int64_t stopped = vp.elapsed_us();
  idle_after_pass(p, stopped + 5 * kSecond);
  EXPECT_LE(vp.elapsed_us() - stopped, kSecond / 2);
  main_loop_pass(p);
  EXPECT_TRUE(vp.console().cursor_shown()) << "left hidden";

  auto waits_over_20s = [&](bool steadily_shown) {
    int waits = 0;
    const int64_t until = vp.elapsed_us() + 20 * kSecond;
    while (vp.elapsed_us() < until) {
      if (main_loop_pass(p) != PassResult::Idle) continue;
      ++waits;
      idle_after_pass(p, until);
      EXPECT_TRUE(!steadily_shown || vp.console().cursor_shown());
    }
    return waits;
  };
  const int steady = waits_over_20s(true);
  vp.set_cursor_blink(CursorBlink::ByProgram);
  const int blinking = waits_over_20s(false);
  // The blink's 40 half-seconds no longer wake it.
  EXPECT_LT(steady + 30, blinking);
}

class LongSleep : public ProgramOnTheLine {};

TEST_F(LongSleep, ASleepFarPastTheSlotsCatchesUpInTheSchedulesOrder) {
  start(true);
  // Until the switch unit's slot is over and the loop waits for Unit A's.
  run_until(60 * kSecond, [&] {
    return p.core.unit_a_slot_done == 0 && p.link.command_outstanding == 0 &&
           p.core.tick_counter < p.core.unit_a_slot_start;
  });
  ASSERT_EQ(p.core.unit_a_slot_done, 0);
  const std::size_t from = frames().size();
  // The process is held for 20 s (40 half-seconds, beyond the whole cycle).
  vp.idle_ignoring_keys(vp.elapsed_us() + 20 * kSecond);
  run_for(15 * kSecond);
  const auto after = frames(from);
  ASSERT_GE(after.size(), 7u);
  // Unit A's sequence first, then Unit B's, then the switch unit's slot of the next cycle.
  std::string units;
  for (const std::string& f : after) {
    const char unit = f[0];
    if (units.empty() || units.back() != unit) units += unit;
  }
  EXPECT_EQ(units.substr(0, 3), "231") << units;
}

}  // namespace
}  // namespace zeltra::integration
