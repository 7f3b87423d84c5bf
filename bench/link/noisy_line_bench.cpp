// The status page on a noisy line, on the virtual platform against the equipment model: a
// redundant set-up without faults, one simulated hour with a share of the equipment's bytes
// garbled and dropped (the arguments: garble %, drop %), then a clean line and F6. Counters:
//   false_faults_per_hour   fault records written (the equipment has no fault)
//   unknown_polls_per_hour  frames sent to an address that no unit has (1, 2 and 3 exist)
//   frames_per_hour         all frames sent in the noisy hour
//   wrong_fields_at_end     fields and unit headers unlike a clean run's when the noise stops
//   recovery_s              seconds after the noise (and F6) until every field and header is
//                           right again (-1: not within 10 minutes)
//   recovery_cycles         the same in poll cycles of 12 s (each unit once on the status page)
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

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
constexpr int64_t kCycleSeconds = 12;

// Every value the status page shows: the field texts and the three unit headers.
std::vector<std::string> picture(Program& p) {
  std::vector<std::string> v;
  for (const FieldDesc& f : p.screens.status_fields) v.emplace_back(f.value, strnlen(f.value, FieldDesc::kValueSize));
  for (const auto& id : p.screens.unit_id_text) v.emplace_back(id, strnlen(id, kUnitIdSize));
  return v;
}

int differences(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n;
}

void run_until(Program& p, VirtualPlatform& v, int64_t until_us) {
  while (v.elapsed_us() < until_us) {
    if (main_loop_pass(p) == PassResult::Idle) v.idle(std::min(next_half_second_us(p), until_us));
  }
}

bool known_address(const std::string& frame) {
  return frame.rfind("<1/", 0) == 0 || frame.rfind("<2/", 0) == 0 || frame.rfind("<3/", 0) == 0;
}

void BM_NoisyStatusPage(benchmark::State& state) {
  const int garble = static_cast<int>(state.range(0));
  const int drop = static_cast<int>(state.range(1));
  double false_faults = 0, unknown_polls = 0, frames_sent = 0, wrong_at_end = 0, recovery = 0;
  for (auto _ : state) {
    test::TempDir dir;
    std::ofstream("zeltra.ini") << "redundant_flag = 1\nuser_addr = 1\ncom_port = 0\nuser_br = 0\n"
                                   "user_ps = 0\ndisplay_type = 0\n";
    VirtualPlatform v;
    auto p = std::make_unique<Program>(v);
    EquipmentLinePeer line(sim::Setup::Redundant);
    v.attach_peer(&line);
    if (start_up(*p) != 0) {
      state.SkipWithError("start-up failed");
      return;
    }
    run_until(*p, v, v.elapsed_us() + 120 * kSecond);
    const std::vector<std::string> clean = picture(*p);
    const std::size_t frames_before = line.frames_received().size();

    line.noise().set_garble_percent(garble);
    line.noise().set_drop_percent(drop);
    run_until(*p, v, v.elapsed_us() + 3600 * kSecond);
    line.noise().set_garble_percent(0);
    line.noise().set_drop_percent(0);
    false_faults = static_cast<double>(p->screens.fault_log.records.size());
    unknown_polls = 0;
    const auto& frames = line.frames_received();
    for (std::size_t i = frames_before; i < frames.size(); ++i) unknown_polls += !known_address(frames[i]);
    frames_sent = static_cast<double>(frames.size() - frames_before);
    wrong_at_end = differences(picture(*p), clean);

    // The operator clears the marks and asks for everything again.
    const int64_t quiet = v.elapsed_us();
    v.key_at(quiet + kSecond, keys::kF6);
    recovery = -1;
    for (int64_t t = quiet + kSecond; t <= quiet + 600 * kSecond; t += kSecond / 2) {
      run_until(*p, v, t);
      if (t > quiet + kSecond && differences(picture(*p), clean) == 0) {
        recovery = static_cast<double>(t - quiet) / kSecond;
        break;
      }
    }
    v.attach_peer(nullptr);
  }
  state.counters["false_faults_per_hour"] = false_faults;
  state.counters["unknown_polls_per_hour"] = unknown_polls;
  state.counters["frames_per_hour"] = frames_sent;
  state.counters["wrong_fields_at_end"] = wrong_at_end;
  state.counters["recovery_s"] = recovery;
  state.counters["recovery_cycles"] = recovery < 0 ? -1 : recovery / kCycleSeconds;
}
BENCHMARK(BM_NoisyStatusPage)->Args({0, 0})->Args({10, 0})->Args({30, 10})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zeltra

BENCHMARK_MAIN();
