// Soak: hours of polling on the virtual platform against the equipment model, with the
// faults, noise and silences of scenarios/soak.scn, the traffic log on, and an operator who
// clears the fault log every hour (F5, F9, F1). Reports the heap in use after each hour's
// clearing, frames per simulated minute, and the records written. Exits 1 when the heap grew
// over the second half of the run (a leak grows all along; the high-water marks of queues
// and buffers settle early) or a minute went without polling.
// Argument: simulated hours (default 8, at least 4).
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator counts what is in use; g++ ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "core/main_loop.h"
#include "core/startup.h"
#include "platform/keys.h"
#include "platform/traffic_log.h"
#include "sim/line_peer.h"
#include "sim/orders.h"
#include "sim/scenario.h"
#include "state/program.h"
#include "state/waits.h"
#include "virtual/virtual_platform.h"
#include "virtual/virtual_serial.h"

namespace zeltra {
namespace {

constexpr int64_t kSecondUs = 1'000'000;
constexpr int64_t kMinuteUs = 60 * kSecondUs;
// Fewer frames than this in a simulated minute count as polling that stopped (a clean line
// gives 45; a silent unit, a noisy spell or the operator's keys take some away).
constexpr std::size_t kMinFramesPerMinute = 10;
// Growth of the heap in use over the second half of the run that still counts as none: a
// buffer reaching a new high-water mark. One leaked allocation per frame would be 40 kB an
// hour, one per fault record several kB.
constexpr long kHeapSlackBytes = 16384;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Bytes the program holds on the heap now (what ASan counts when it is the allocator).
long heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 m = mallinfo2();
  return static_cast<long>(m.uordblks + m.hblkhd);
#endif
}

long resident_bytes() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

std::size_t lines_in(const std::string& path) {
  std::ifstream f(path);
  return static_cast<std::size_t>(std::count(std::istreambuf_iterator<char>(f), {}, '\n'));
}

std::string read_text(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

int soak(int hours) {
  std::vector<sim::ScenarioEntry> entries;
  std::string error;
  if (!sim::parse_scenario(read_text(ZELTRA_SOAK_SCENARIO), entries, error)) {
    std::fprintf(stderr, "soak: %s: %s\n", ZELTRA_SOAK_SCENARIO, error.c_str());
    return 1;
  }
  sim::ScenarioSchedule schedule(std::move(entries));

  VirtualPlatform vp;
  EquipmentLinePeer peer;
  sim::OrderTarget orders{peer.equipment(), peer.noise(), false, {}};
  vp.attach_peer(&peer);
  // Small enough that the log rotates during the soak.
  TrafficLog* log = vp.log_traffic("traffic.log", 1u << 20);
  if (log == nullptr) {
    std::fprintf(stderr, "soak: cannot open traffic.log\n");
    return 1;
  }
  std::ofstream("zeltra.ini") << "redundant_flag = 1\nuser_addr = 1\ncom_port = 0\nuser_br = 0\n"
                                 "user_ps = 0\ndisplay_type = 0\n";
  Program p(vp);
  if (start_up(p) != 0) {
    std::fprintf(stderr, "soak: start-up failed\n");
    return 1;
  }
  const int64_t t0 = vp.elapsed_us();
  // The main loop as the program runs it, with the scenario's orders between the passes.
  auto run_until = [&](int64_t until) {
    while (vp.elapsed_us() < until) {
      const double now_s = static_cast<double>(vp.elapsed_us() - t0) / kSecondUs;
      for (const std::string& o : schedule.take_due(now_s)) sim::run_order(orders, o);
      const PassResult r = main_loop_pass(p);
      if (r == PassResult::Exit) return false;
      if (r == PassResult::Busy) continue;
      const int64_t next_order = t0 + static_cast<int64_t>(schedule.next_due_s() * kSecondUs);
      const int64_t wake = std::min({next_half_second_us(p), until, next_order});
      // Keys wait unread while a poll holds the keyboard.
      if (p.link.key_lock != 0 && vp.key_waiting()) {
        vp.idle_ignoring_keys(wake);
      } else {
        vp.idle(wake);
      }
    }
    return true;
  };

  // Reserved, so that the figures themselves do not grow the heap.
  std::vector<std::size_t> per_minute;
  per_minute.reserve(static_cast<std::size_t>(hours) * 60);
  std::size_t records = 0;
  std::vector<long> heap;  // after each hour
  heap.reserve(static_cast<std::size_t>(hours));
  long rss_start = 0, rss_end = 0;
  for (int hour = 1; hour <= hours; ++hour) {
    for (int minute = 0; minute < 60; ++minute) {
      const std::size_t before = peer.frames_received().size();  // forgotten every hour
      if (!run_until(t0 + ((hour - 1) * 60 + minute + 1) * kMinuteUs)) {
        std::fprintf(stderr, "soak: the program ended\n");
        return 1;
      }
      per_minute.push_back(peer.frames_received().size() - before);
    }
    // The operator clears the fault log: F5, F9, F1, a second apart.
    records += lines_in("zeltra.flt");
    const int64_t now = vp.elapsed_us();
    vp.key_at(now, keys::kF5);
    vp.key_at(now + kSecondUs, keys::kF9);
    vp.key_at(now + 2 * kSecondUs, keys::kF1);
    if (!run_until(now + 5 * kSecondUs)) return 1;
    // Only the program's memory counts: the line's transcripts go, the log's queue is empty.
    peer.forget_transcript();
    vp.virtual_serial().forget_bytes_written();
    log->flush();
    heap.push_back(heap_in_use());
    if (hour == 1) rss_start = resident_bytes();
    rss_end = resident_bytes();
  }
  vp.attach_peer(nullptr);

  const std::size_t lowest = *std::min_element(per_minute.begin(), per_minute.end());
  const std::size_t highest = *std::max_element(per_minute.begin(), per_minute.end());
  std::size_t total = 0;
  for (std::size_t n : per_minute) total += n;
  const std::size_t middle = heap.size() / 2 - 1;  // after hour hours / 2
  const long growth = heap.back() - heap[middle];
  std::printf("soak: %d simulated hours, %zu frames, per simulated minute %.1f (lowest %zu, highest %zu)\n",
              hours, total, static_cast<double>(total) / static_cast<double>(per_minute.size()),
              lowest, highest);
  std::printf("soak: fault records written %zu; traffic log records dropped %zu\n", records,
              log->records_dropped());
  std::printf("soak: heap in use after hour 1 %ld bytes, after hour %d %ld bytes (%+ld)\n",
              heap.front(), hours, heap.back(), heap.back() - heap.front());
  std::printf("soak: heap in use after each hour (bytes):");
  for (long h : heap) std::printf(" %ld", h);
  std::printf("\n");
  std::printf("soak: resident after hour 1 %ld kB, after hour %d %ld kB%s\n", rss_start / 1024,
              hours, rss_end / 1024, kSanitized ? " (with the sanitizer's quarantine)" : "");
  bool ok = true;
  if (growth > kHeapSlackBytes) {
    std::printf("soak: FAIL: the heap grew by %ld bytes from hour %zu to hour %d\n", growth,
                middle + 1, hours);
    ok = false;
  }
  if (lowest < kMinFramesPerMinute) {
    std::printf("soak: FAIL: a simulated minute had only %zu frames\n", lowest);
    ok = false;
  }
  if (records == 0) {
    std::printf("soak: FAIL: no fault was recorded\n");
    ok = false;
  }
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace zeltra

int main(int argc, char** argv) {
  const int hours = argc > 1 ? std::atoi(argv[1]) : 8;
  if (hours < 4) {
    std::fprintf(stderr, "usage: soak_bench [HOURS]   (at least 4)\n");
    return 2;
  }
  // tmpfs where there is one: every fault record syncs the log to disk.
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
  std::string dir = (base / "zeltra-soak-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) return 1;
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const int status = zeltra::soak(hours);
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
  return status;
}
