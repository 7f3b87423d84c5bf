// Cost of a full-screen redraw in each presenter, and the CPU an idle real platform uses.
//   presenter_bench                      all of it (the idle runs take 10 s each)
//   presenter_bench --benchmark_filter=Redraw
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "adapters/posix_platform.h"
#include "adapters/terminal_presenter.h"
#include "adapters/window_presenter.h"
#include "platform/clock.h"
#include "platform/console_model.h"

namespace zeltra {
namespace {

// A busy page: the three-panel frame and every cell of text in between.
void draw_page(Console& c) {
  c.set_video_mode(2);
  c.set_draw_colour(9);
  c.rectangle(false, 0, 35, 639, 392);
  c.rectangle(false, 4, 39, 211, 388);
  c.rectangle(false, 216, 39, 421, 388);
  c.rectangle(false, 426, 39, 635, 388);
  for (int row = 4; row <= 23; ++row) {
    c.set_text_colour(row % 15 + 1);
    for (int col : {3, 30, 56}) {
      c.set_text_position(row, col);
      c.write_text("Value = 1234.5");
    }
  }
}

// A pseudo-terminal of 80 x 30 whose output a thread reads away.
class DrainedPty {
 public:
  DrainedPty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    winsize ws{};
    ws.ws_row = 30;
    ws.ws_col = 80;
    ioctl(slave_, TIOCSWINSZ, &ws);
    reader_ = std::thread([this] {
      char buf[65536];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
          const ssize_t n = read(master_, buf, sizeof buf);
          if (n <= 0) break;
          bytes_ += static_cast<uint64_t>(n);
        }
      }
    });
  }
  ~DrainedPty() {
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
  }
  int slave() const { return slave_; }
  uint64_t bytes() const { return bytes_; }

 private:
  int master_ = -1, slave_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> bytes_{0};
  std::thread reader_;
};

// Every cell recomputed from its pixels; ncurses sends only what differs (nothing here).
void BM_TerminalRedrawAllCells(benchmark::State& state) {
  setenv("TERM", "xterm-256color", 0);
  DrainedPty pty;
  TerminalPresenter t(pty.slave(), pty.slave());
  if (!t.start()) {
    state.SkipWithError("no terminal");
    return;
  }
  Console c;
  draw_page(c);
  t.present(c);
  for (auto _ : state) {
    c.mark_all_dirty();
    t.present(c);
  }
  t.stop();
}
BENCHMARK(BM_TerminalRedrawAllCells)->Unit(benchmark::kMicrosecond);

// A full repaint, as after a resize: every cell computed and sent to the terminal.
void BM_TerminalFullRepaint(benchmark::State& state) {
  setenv("TERM", "xterm-256color", 0);
  DrainedPty pty;
  TerminalPresenter t(pty.slave(), pty.slave());
  if (!t.start()) {
    state.SkipWithError("no terminal");
    return;
  }
  Console c;
  draw_page(c);
  t.present(c);
  const uint64_t before = pty.bytes();
  for (auto _ : state) {
    t.resized();
    t.present(c);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  state.counters["bytes_per_repaint"] =
      static_cast<double>(pty.bytes() - before) / static_cast<double>(state.iterations());
  t.stop();
}
BENCHMARK(BM_TerminalFullRepaint)->Unit(benchmark::kMicrosecond);

// The whole surface uploaded and shown (SDL's dummy driver unless DISPLAY is set).
void BM_WindowFullRedraw(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 1);
  WindowPresenter w;
  if (!w.start()) {
    state.SkipWithError("no window");
    return;
  }
  Console c;
  draw_page(c);
  for (auto _ : state) {
    c.mark_all_dirty();
    w.present(c);
  }
  w.stop();
}
BENCHMARK(BM_WindowFullRedraw)->Unit(benchmark::kMicrosecond);

double cpu_seconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Ten seconds of the program's idle loop on the real platform (headless, keys from
// standard input); with arg 1 a serial countdown keeps the 18.2 Hz tick running.
void BM_IdlePlatformCpu(benchmark::State& state) {
  for (auto _ : state) {
    PosixPlatform p(DisplayKind::Headless);
    p.set_video_mode();
    int32_t count = 1'000'000;
    int timer = 0;
    if (state.range(0) == 1) timer = p.timers().start_countdown(&count);
    const double cpu0 = cpu_seconds();
    const int64_t start = monotonic_us();
    const int64_t end = start + 10'000'000;
    int64_t wakeups = 0;
    while (monotonic_us() < end && !p.termination_requested()) {
      // The main loop's half-second boundary is its own deadline.
      const int64_t next_half = start + ((monotonic_us() - start) / 500'000 + 1) * 500'000;
      p.idle(std::min(end, next_half));
      while (p.key_waiting()) p.read_key();
      ++wakeups;
    }
    const double cpu = cpu_seconds() - cpu0;
    const double wall = static_cast<double>(monotonic_us() - start) / 1e6;
    if (timer > 0) p.timers().cancel_timer(timer);
    p.restore_video_mode();
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["cpu_ms"] = cpu * 1000.0;
    state.counters["wakeups"] = static_cast<double>(wakeups);
  }
}
BENCHMARK(BM_IdlePlatformCpu)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zeltra
