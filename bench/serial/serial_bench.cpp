// Receive latency over a pseudo-terminal, and the CPU the service costs while it idles.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "adapters/posix_serial.h"
#include "platform/clock.h"
#include "virtual/virtual_platform.h"
#include "virtual/virtual_serial.h"

namespace zeltra {
namespace {

// Measures a serial service on a pseudo-terminal, for receive latency and idle CPU, and the speed
// of a simulated hour of polling on the virtual platform. In the real-time runs Pty supplies the
// device, open_on opens it, and the loop alternates wait_on, which sleeps until input or the next
// tick, with service(). The virtual run needs no device: EchoPeer returns the bytes sent, and time
// moves on through idle().
struct Pty {
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) {
      char name[128];
      if (::ptsname_r(master, name, sizeof name) == 0) slave = name;
    }
  }
  ~Pty() {
    if (master >= 0) ::close(master);
  }
  int master = -1;
  std::string slave;
};

// Waits as the real platform's idle does: poll on the device up to the next tick needed.
void wait_on(SerialService& s, int64_t deadline_us) {
  int64_t due = std::min(deadline_us, s.next_tick_due_us());
  // Rounded up to whole milliseconds, so 1 µs left waits 1 ms instead of spinning on zero
  // timeouts. A deadline already past gives 0, and no wait exceeds one second.
  int64_t ms = std::clamp<int64_t>((due - monotonic_us() + 999) / 1000, 0, 1000);
  // Without a descriptor, poll gets zero entries and serves as a plain sleep.
  pollfd p{s.wait_fd(), POLLIN, 0};
  ::poll(&p, p.fd >= 0 ? 1 : 0, static_cast<int>(ms));
}

// The device name reaches the service through the environment, overwriting the one left by an
// earlier benchmark. Returns null when the port does not open.
std::unique_ptr<SerialService> open_on(const Pty& pty) {
  ::setenv("ZELTRA_COM1", pty.slave.c_str(), 1);
  auto s = make_posix_serial({});
  if (s->open(0) != serial_status::kOk) return nullptr;
  s->set_line_parameters({9600, Parity::Even, 7, 2});
  return s;
}

// From the last byte of a reply written into the master to the receive notification for it.
void BM_ReplyToNotification(benchmark::State& state) {
  Pty pty;
  auto s = open_on(pty);
  if (!s) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  int64_t seen_at = 0;
  s->install_receive_notification([&](int, uint8_t b) {
    if (b == ']') seen_at = monotonic_us();
    return 0;
  });
  const std::string reply = ">1/PACOS_0123456789ABCDEF\r]";
  std::vector<double> samples;
  for (auto _ : state) {
    seen_at = 0;
    // Everything but the closing ']' goes out before the clock starts, so only the last byte's
    // trip is timed.
    ssize_t head = static_cast<ssize_t>(reply.size() - 1);
    if (::write(pty.master, reply.data(), static_cast<size_t>(head)) != head) {
      state.SkipWithError("write failed");
      return;
    }
    const int64_t t0 = monotonic_us();
    if (::write(pty.master, "]", 1) != 1) {
      state.SkipWithError("write failed");
      return;
    }
    while (seen_at == 0) {
      wait_on(*s, t0 + 1'000'000);
      s->service();
      if (monotonic_us() - t0 > 1'000'000) break;
    }
    double us = static_cast<double>(seen_at - t0);
    samples.push_back(us);
    state.SetIterationTime(us / 1e6);
    // Empties the receive queue, so that bytes do not pile up from one iteration to the next.
    while (s->read_byte() != serial_status::kEmpty) {
    }
  }
  if (!samples.empty()) {
    std::sort(samples.begin(), samples.end());
    // Indexes into the sorted samples: with 2000 of them, the median is number 1000 and the 99th
    // percentile number 1980, counted from 0.
    state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["p99_us"] = samples[samples.size() * 99 / 100];
  }
}
BENCHMARK(BM_ReplyToNotification)->UseManualTime()->Iterations(2000);

double cpu_seconds() {
  // User plus system time of the whole process, so the work of any service thread is included.
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec +
         (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// The port open, a reply countdown running as while a poll waits, nothing arriving.
void BM_IdleCpu(benchmark::State& state) {
  Pty pty;
  auto s = open_on(pty);
  if (!s) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  const int64_t span_us = state.range(0) * 1000;
  for (auto _ : state) {
    // At 18.2 ticks a second, 36 ticks last about 2 s, so a 3 s span sees the countdown run out
    // and start again once.
    int32_t countdown = 36;
    s->start_countdown(&countdown);
    const double cpu0 = cpu_seconds();
    const int64_t t0 = monotonic_us();
    const int64_t end = t0 + span_us;
    while (monotonic_us() < end) {
      wait_on(*s, end);
      s->service();
      if (countdown == 0) {
        countdown = 36;
        s->start_countdown(&countdown);
      }
    }
    // The measured time is used, not span_us, because the last wait can overrun the end.
    const double wall = (monotonic_us() - t0) / 1e6;
    state.counters["cpu_percent"] = 100.0 * (cpu_seconds() - cpu0) / wall;
    // The service counts down through a pointer to this iteration's local variable, so the timer
    // must go before the variable does.
    s->release_timers();
  }
}
BENCHMARK(BM_IdleCpu)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Echoes every byte as soon as it has arrived.
class EchoPeer : public SerialPeer {
 public:
  void byte_from_pc(const LineByte& b, int64_t t_us) override { pending_.push_back({b, t_us}); }
  // The front byte leaves at its arrival time or when the line is free, whichever is later;
  // INT64_MAX means nothing is waiting.
  int64_t next_send_us() const override {
    return pending_.empty() ? INT64_MAX : std::max(pending_.front().second, free_us_);
  }
  bool take_byte(int64_t now_us, LineByte& out) override {
    if (pending_.empty() || next_send_us() > now_us) return false;
    out = pending_.front().first;
    // Must come before the erase, since next_send_us() reads the front byte. With a byte time of
    // 1000 µs, bytes arriving at 0 and 400 µs leave at 0 and 1000 µs.
    free_us_ = next_send_us() + VirtualSerial::byte_time_us(out.settings.baud);
    pending_.erase(pending_.begin());
    return true;
  }

 private:
  std::vector<std::pair<LineByte, int64_t>> pending_;
  int64_t free_us_ = 0;
};

// An hour of virtual time: a frame every half second, its echo, a reply countdown.
void BM_VirtualHourOfPolling(benchmark::State& state) {
  for (auto _ : state) {
    VirtualPlatform vp;
    EchoPeer peer;
    vp.attach_peer(&peer);
    SerialService& s = vp.virtual_serial();
    s.open(0);
    int received = 0;
    s.install_receive_notification([&](int, uint8_t) {
      ++received;
      return 0;
    });
    const std::string frame = "<1/PACOS_\r";
    // 3,600 s in half-second steps makes 7200 frames per iteration.
    for (int64_t next = 0; next < 3'600'000'000LL; next += 500'000) {
      while (vp.elapsed_us() < next) vp.idle(next);
      s.write(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
      while (!s.transmitter_empty()) vp.idle(INT64_MAX);
      // Only six ticks are waited out, 36 down to 30, about 0.33 s, which leaves room before the
      // next half-second frame. The timer is then cancelled while the variable still exists.
      int32_t countdown = 36;
      int t = s.start_countdown(&countdown);
      while (countdown > 30) vp.idle(INT64_MAX);
      s.cancel_timer(t);
      while (s.read_byte() != serial_status::kEmpty) {
      }
    }
    benchmark::DoNotOptimize(received);
  }
}
BENCHMARK(BM_VirtualHourOfPolling)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace zeltra
