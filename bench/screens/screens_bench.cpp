// What one status reply costs on screen: the refresh of a unit's column when one value
// changed, the console cells it dirties, and the bytes the terminal presenter then sends.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "adapters/terminal_presenter.h"
#include "screens/pages.h"
#include "screens/refresh.h"
#include "screens_fixture.h"
#include "state/field_tables.h"
#include "state/fields.h"

namespace zeltra {
namespace {

using test::TestPlatform;

// Measures what a status-page refresh costs: time and dirtied cells when one field changes, time
// when nothing has changed, and bytes sent to a terminal per change. StatusPage sets up a program
// with its status screen already built, and each benchmark makes its own. A change goes in through
// one_reply; then the dirty cells are counted, or the console is presented to a CountingTerminal.
// That class drains the pseudo-terminal on its own thread and shares the running byte total
// through an atomic.
struct StatusPage {
  TestPlatform platform{test::kScreenClock};
  Program p{platform};
  StatusPage() {
    p.core.config.redundant_flag = 1;
    p.core.colours = kStandardColours;
    init_field_tables(p);
    init_fault_log(p);
    platform.console().set_video_mode(1);
    build_status_screen(p);
  }
  // Unit A's UCF changes, as an operating-status reply would change it.
  void one_reply(int i) {
    // Even i writes 14250.0 and odd i 6175.0, so with i rising by one no two consecutive calls
    // write the same text.
    update_field(status_field(p, Unit::A, 0), (i & 1) != 0 ? "6175.0" : "14250.0");
    refresh_status_values(p, Unit::A);
  }
  int dirty_cells() {
    int n = 0;
    const Console& c = platform.console();
    for (int r = 1; r <= Console::kRows; ++r)
      for (int k = 1; k <= Console::kCols; ++k) n += c.cell_dirty(r, k) ? 1 : 0;
    return n;
  }
};

void BM_RefreshOneChangedValue(benchmark::State& state) {
  StatusPage page;
  int i = 0;
  long dirty = 0;
  for (auto _ : state) {
    // Cleared before the reply, so that the drawing of the page and earlier replies stay out of
    // the count.
    page.platform.console().clear_dirty();
    page.one_reply(i++);
    dirty += page.dirty_cells();
  }
  state.counters["dirty_cells"] =
      benchmark::Counter(static_cast<double>(dirty), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RefreshOneChangedValue);

void BM_RefreshNothingChanged(benchmark::State& state) {
  StatusPage page;
  for (auto _ : state) {
    // No field is updated between passes, so this is the cost of finding nothing to redraw in all
    // three columns.
    refresh_status_values(page.p, Unit::Switch);
    refresh_status_values(page.p, Unit::A);
    refresh_status_values(page.p, Unit::B);
  }
}
BENCHMARK(BM_RefreshNothingChanged);

// A pseudo-terminal of 80 x 30 whose output a thread reads and counts.
class CountingTerminal {
 public:
  CountingTerminal() {
    winsize ws{};
    ws.ws_row = 30;
    ws.ws_col = 80;
    ok_ = openpty(&master_, &slave_, nullptr, nullptr, &ws) == 0;
    if (ok_) reader_ = std::thread([this] { read_all(); });
  }
  ~CountingTerminal() {
    // The reader uses master_, so it must be stopped and joined before the descriptors are closed.
    // Its 10 ms poll timeout lets it see stop_ even when no output arrives.
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (ok_) {
      close(master_);
      close(slave_);
    }
  }
  bool ok() const { return ok_; }
  int slave() const { return slave_; }
  // Waits until the reader has taken everything written so far, then the running total.
  long settle() {
    // Starting at -1, which no total equals, forces at least one 20 ms wait. The total counts as
    // settled once it is unchanged across such a wait.
    long before = -1;
    while (before != bytes_.load()) {
      before = bytes_.load();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return before;
  }

 private:
  void read_all() {
    char buf[4096];
    while (!stop_) {
      pollfd pfd{master_, POLLIN, 0};
      if (poll(&pfd, 1, 10) <= 0) continue;
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) bytes_ += n;
    }
  }
  int master_ = -1;
  int slave_ = -1;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<long> bytes_{0};
  std::thread reader_;
};

void BM_TerminalBytesPerRefresh(benchmark::State& state) {
  setenv("TERM", "xterm-256color", 0);
  CountingTerminal term;
  if (!term.ok()) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  TerminalPresenter presenter(term.slave(), term.slave());
  if (!presenter.start()) {
    state.SkipWithError("terminal presenter did not start");
    return;
  }
  StatusPage page;
  presenter.present(page.platform.console());
  // The baseline holds the presenter's start-up output as well as the first full page.
  const long page_bytes = term.settle();
  int i = 0;
  for (auto _ : state) {
    page.one_reply(i++);
    presenter.present(page.platform.console());
  }
  // Taken before stop(), so that whatever the presenter sends on closing is not charged to the
  // replies.
  const long reply_bytes = term.settle() - page_bytes;
  presenter.stop();
  state.counters["page_bytes"] = static_cast<double>(page_bytes);
  state.counters["bytes_per_reply"] =
      static_cast<double>(reply_bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TerminalBytesPerRefresh)->Iterations(200);

}  // namespace
}  // namespace zeltra
