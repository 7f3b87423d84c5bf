// What the traffic log costs the polling: the whole program on the virtual platform polls
// the equipment model for a virtual minute per iteration, with the log off, to a file, and
// to a pipe that nobody reads (a disk that has stopped). The time per frame is the main
// thread's; the writer runs beside it. Counters: frames_per_minute (virtual), ns_per_frame, dropped (records the log
// could not keep).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/main_loop.h"
#include "core/startup.h"
#include "platform/traffic_log.h"
#include "sim/line_peer.h"
#include "state/program.h"
#include "state/waits.h"
#include "virtual/virtual_platform.h"

namespace zeltra {
namespace {

constexpr int64_t kMinuteUs = 60'000'000;

enum LogKind { kOff = 0, kFile = 1, kStalledPipe = 2 };

void BM_PollingWithTrafficLog(benchmark::State& state) {
  const auto kind = static_cast<LogKind>(state.range(0));
  char tmpl[] = "/tmp/zeltra-bench-XXXXXX";
  const std::filesystem::path dir = mkdtemp(tmpl);
  const auto old_dir = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  std::ofstream("zeltra.ini") << "redundant_flag = 1\nuser_addr = 1\ncom_port = 0\nuser_br = 0\n"
                                 "user_ps = 0\ndisplay_type = 0\n";
  int pipe_reader = -1;
  {
    VirtualPlatform vp;
    EquipmentLinePeer peer;
    vp.attach_peer(&peer);
    TrafficLog* log = nullptr;
    if (kind == kFile) log = vp.log_traffic("traffic.log", TrafficLog::kRotateBytes);
    if (kind == kStalledPipe) {
      mkfifo("traffic.fifo", 0600);
      pipe_reader = open("traffic.fifo", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      log = vp.log_traffic("traffic.fifo", TrafficLog::kRotateBytes);
    }
    if (kind != kOff && log == nullptr) {
      state.SkipWithError("no traffic log");
      return;
    }
    Program p(vp);
    if (start_up(p) != 0) {
      state.SkipWithError("start-up failed");
      return;
    }
    std::size_t frames = 0;
    for (auto _ : state) {
      const std::size_t before = peer.frames_received().size();
      const int64_t until = vp.elapsed_us() + kMinuteUs;
      while (vp.elapsed_us() < until) {
        if (main_loop_pass(p) == PassResult::Idle) vp.idle(std::min(next_half_second_us(p), until));
      }
      frames += peer.frames_received().size() - before;
    }
    state.counters["frames_per_minute"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["ns_per_frame"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["dropped"] = log ? static_cast<double>(log->records_dropped()) : 0;
    state.SetLabel(kind == kOff ? "log off" : kind == kFile ? "log to a file" : "log to a stalled pipe");
    vp.attach_peer(nullptr);
    // The writer's blocked write() ends with EPIPE, so closing does not wait.
    if (pipe_reader >= 0) close(pipe_reader);
  }
  std::filesystem::current_path(old_dir);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PollingWithTrafficLog)->Arg(kOff)->Arg(kFile)->Arg(kStalledPipe)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zeltra
