// What the metrics file costs the main loop per write (at most one a second; one per
// status-page poll cycle of about 12 s at 9600 baud): the program on the virtual platform
// has polled the redundant set-up until every value is shown, then the text is made
// (MetricsText) and the file replaced (MetricsWrite: write, flush to the disk and rename,
// in /tmp and in /dev/shm). Counter: bytes of the file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/main_loop.h"
#include "core/metrics_text.h"
#include "core/outside.h"
#include "core/startup.h"
#include "sim/line_peer.h"
#include "state/program.h"
#include "state/waits.h"
#include "virtual/virtual_platform.h"

namespace zeltra {
namespace {

// A program that has polled every unit's values, in a folder of its own under `base`.
class PolledProgram {
 public:
  explicit PolledProgram(const std::filesystem::path& base) : old_(std::filesystem::current_path()) {
    std::string tmpl = (base / "zeltra-bench-XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
    std::filesystem::current_path(dir_);
    std::ofstream("zeltra.ini") << "redundant_flag = 1\nuser_addr = 1\ncom_port = 0\nuser_br = 0\n"
                                   "user_ps = 0\ndisplay_type = 0\n";
    vp_.attach_peer(&peer_);
    ok_ = start_up(p) == 0;
    const int64_t until = vp_.elapsed_us() + 40'000'000;
    while (ok_ && vp_.elapsed_us() < until) {
      if (main_loop_pass(p) == PassResult::Idle) vp_.idle(next_half_second_us(p));
    }
  }
  ~PolledProgram() {
    vp_.attach_peer(nullptr);
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  bool ok() const { return ok_; }

 private:
  std::filesystem::path old_;
  std::filesystem::path dir_;
  VirtualPlatform vp_;
  EquipmentLinePeer peer_;
  bool ok_ = false;

 public:
  Program p{vp_};
};

void BM_MetricsText(benchmark::State& state) {
  PolledProgram run(std::filesystem::temp_directory_path());
  if (!run.ok()) {
    state.SkipWithError("start-up failed");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = metrics_text(run.p);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MetricsText)->Unit(benchmark::kMicrosecond);

void BM_MetricsWrite(benchmark::State& state, const char* base) {
  if (!std::filesystem::is_directory(base)) {
    state.SkipWithError("no such folder");
    return;
  }
  PolledProgram run(base);
  if (!run.ok()) {
    state.SkipWithError("start-up failed");
    return;
  }
  run.p.outside.metrics_path = "zeltra.prom";
  for (auto _ : state) {
    if (!write_metrics(run.p)) state.SkipWithError("write failed");
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size("zeltra.prom"));
}
BENCHMARK_CAPTURE(BM_MetricsWrite, tmp, "/tmp")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MetricsWrite, dev_shm, "/dev/shm")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zeltra
