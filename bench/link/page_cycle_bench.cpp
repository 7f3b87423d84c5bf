// Each page's poll cycle at 9600 baud with the fault watch and without it, on the virtual
// platform against the equipment model (no faults), ten simulated minutes per page after two
// on the status page. Arguments: the page (1 status, 2 pre-select, 3 comm/util, 4 terminal,
// 5 fault log, 6 key definitions), the set-up (1 redundant, 0 single), the watch (1 on, 0 off).
// Counters:
//   cycle_s              mean seconds from one opening of the cycle to the next (pages of
//                        fields; 0 where the page has no polls of its own)
//   slot_ms              mean time from the first of a unit's own polls in its slot to the
//                        slot's close: how long the page's polls of a unit take, watch polls
//                        that came between them included
//   own_polls_per_min    frames the page itself sends per minute
//   watch_polls_per_min  fault-status polls the watch adds per minute
//   watch_line_ms_per_min  line time those take per minute (frame out to reply in)
//   longest_fault_gap_s  the longest time between two fault-status reads of one unit
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include "core/main_loop.h"
#include "core/startup.h"
#include "platform/keys.h"
#include "sim/line_peer.h"
#include "state/program.h"
#include "state/waits.h"
#include "support/temp_dir.h"
#include "virtual/virtual_platform.h"

namespace zeltra {
namespace {

constexpr int64_t kSecond = 1'000'000;
constexpr int64_t kMinutes = 10;

struct Figures {
  int64_t cycles = 0, cycle_us = 0;
  int64_t slots = 0, slot_us = 0;
  int64_t watch_polls = 0, watch_us = 0;
  int64_t longest_gap_us = 0;
};

// Main-loop passes until `until_us`, watching the schedule and the watch as they go.
void measure(Program& p, VirtualPlatform& v, int64_t until_us, Figures& f) {
  const CoreState& c = p.core;
  int64_t cycle_start = -1, watch_start = -1;
  PerUnit<int64_t> slot_first{{-1, -1, -1}};
  bool sending = p.link.command_outstanding != 0;
  PerUnit<int64_t> last_read{{v.elapsed_us(), v.elapsed_us(), v.elapsed_us()}};
  PerUnit<int64_t> seen = p.link.faults_read_us;
  int last_tick = c.tick_counter;
  PerUnit<uint8_t> done{{c.switch_slot_done, c.unit_a_slot_done, c.unit_b_slot_done}};
  while (v.elapsed_us() < until_us) {
    const PassResult r = main_loop_pass(p);
    const int64_t now = v.elapsed_us();
    if (is_field_page(p.screens.current_screen) && c.tick_counter == 0 && last_tick != 0) {
      if (cycle_start >= 0) {
        ++f.cycles;
        f.cycle_us += now - cycle_start;
      }
      cycle_start = now;
    }
    last_tick = c.tick_counter;
    const PerUnit<uint8_t> now_done{{c.switch_slot_done, c.unit_a_slot_done, c.unit_b_slot_done}};
    const bool sent = !sending && p.link.command_outstanding != 0;
    sending = p.link.command_outstanding != 0;
    if (sent && !p.link.watch_poll_outstanding && slot_first[c.polled_unit] < 0) {
      slot_first[c.polled_unit] = now;
    }
    for (Unit u : kUnits) {
      if (!done[u] && now_done[u] && slot_first[u] >= 0) {
        ++f.slots;
        f.slot_us += now - slot_first[u];
        slot_first[u] = -1;
      }
      done[u] = now_done[u];
      if (p.link.faults_read_us[u] != seen[u]) {
        seen[u] = p.link.faults_read_us[u];
        f.longest_gap_us = std::max(f.longest_gap_us, now - last_read[u]);
        last_read[u] = now;
      }
    }
    if (p.link.watch_poll_outstanding && watch_start < 0) watch_start = now;
    if (!p.link.watch_poll_outstanding && watch_start >= 0) {
      ++f.watch_polls;
      f.watch_us += now - watch_start;
      watch_start = -1;
    }
    if (r == PassResult::Idle) v.idle(std::min(next_half_second_us(p), until_us));
  }
}

void go_to_page(Program& p, VirtualPlatform& v, int page) {
  const int64_t t = v.elapsed_us() + kSecond / 10;
  static constexpr int kKeys[] = {0, keys::kF1, keys::kF2, keys::kF3, keys::kF4, keys::kF5};
  if (page == 6) {
    v.key_at(t, keys::kF4);
    v.key_at(t + kSecond / 10, keys::kAltK);
  } else if (page != 1) {
    v.key_at(t, kKeys[page]);
  }
  Figures ignored;
  measure(p, v, v.elapsed_us() + kSecond, ignored);
}

void BM_PageCycle(benchmark::State& state) {
  const int page = static_cast<int>(state.range(0));
  const bool redundant = state.range(1) != 0;
  const bool watch = state.range(2) != 0;
  Figures f;
  std::size_t own_frames = 0;
  for (auto _ : state) {
    test::TempDir dir;
    std::ofstream("zeltra.ini") << "redundant_flag = " << (redundant ? 1 : 0)
                                << "\nuser_addr = 1\ncom_port = 0\nuser_br = 0\nuser_ps = 0\ndisplay_type = 0\n";
    VirtualPlatform v;
    auto p = std::make_unique<Program>(v);
    EquipmentLinePeer line(redundant ? sim::Setup::Redundant : sim::Setup::Single);
    v.attach_peer(&line);
    if (start_up(*p) != 0) {
      state.SkipWithError("start-up failed");
      return;
    }
    if (!watch) p->core.fault_watch_interval_us = INT64_MAX / 2;
    Figures warm;
    measure(*p, v, v.elapsed_us() + 120 * kSecond, warm);
    go_to_page(*p, v, page);
    const std::size_t before = line.frames_received().size();
    f = Figures{};
    measure(*p, v, v.elapsed_us() + kMinutes * 60 * kSecond, f);
    own_frames = line.frames_received().size() - before - static_cast<std::size_t>(f.watch_polls);
    v.attach_peer(nullptr);
  }
  const double minutes = static_cast<double>(kMinutes);
  state.counters["cycle_s"] = f.cycles ? static_cast<double>(f.cycle_us) / static_cast<double>(f.cycles) / kSecond : 0;
  state.counters["slot_ms"] = f.slots ? static_cast<double>(f.slot_us) / static_cast<double>(f.slots) / 1000 : 0;
  state.counters["own_polls_per_min"] = static_cast<double>(own_frames) / minutes;
  state.counters["watch_polls_per_min"] = static_cast<double>(f.watch_polls) / minutes;
  state.counters["watch_line_ms_per_min"] = static_cast<double>(f.watch_us) / 1000 / minutes;
  state.counters["longest_fault_gap_s"] = static_cast<double>(f.longest_gap_us) / kSecond;
}
BENCHMARK(BM_PageCycle)
    ->ArgsProduct({{1, 2, 3, 4, 5, 6}, {1, 0}, {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zeltra

BENCHMARK_MAIN();
