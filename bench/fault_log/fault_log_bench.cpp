// The cost of one new fault record (recorded and saved) when zeltra.flt already holds 10^3,
// 10^5 or 10^6 records, on a real disk (a folder under ZELTRA_BENCH_DIR, else /var/tmp),
// since every save is flushed to it. Counter: save_peak_kB, the most heap a record's save
// took beyond what was in use before it.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "screens/fault_log.h"
#include "state/program.h"
#include "virtual/virtual_platform.h"

// The heap in use and its high-water mark, counted in the global allocation functions:
// they are global because operator new is.
namespace {
std::atomic<long> g_in_use{0};
std::atomic<long> g_peak{0};

void* counted(std::size_t n) {
  void* q = std::malloc(n == 0 ? 1 : n);
  if (q == nullptr) throw std::bad_alloc();
  const long now = g_in_use += static_cast<long>(malloc_usable_size(q));
  long peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return q;
}
void uncounted(void* q) {
  if (q == nullptr) return;
  g_in_use -= static_cast<long>(malloc_usable_size(q));
  std::free(q);
}
}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void operator delete(void* q) noexcept { uncounted(q); }
void operator delete[](void* q) noexcept { uncounted(q); }
void operator delete(void* q, std::size_t) noexcept { uncounted(q); }
void operator delete[](void* q, std::size_t) noexcept { uncounted(q); }

namespace zeltra {
namespace {

std::filesystem::path bench_folder() {
  const char* base = std::getenv("ZELTRA_BENCH_DIR");
  std::string tmpl = std::string(base != nullptr && *base != '\0' ? base : "/var/tmp") + "/zeltra-flt-XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) return {};
  return tmpl;
}

void BM_NewFaultRecord(benchmark::State& state) {
  const long records = static_cast<long>(state.range(0));
  const std::filesystem::path dir = bench_folder();
  if (dir.empty()) {
    state.SkipWithError("no folder for the file");
    return;
  }
  const auto old_dir = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  {
    std::ofstream f(kFaultLogFile, std::ios::binary);
    for (long i = 0; i < records; ++i) f << "12/01/26\t08:00:01\tUnit A\tHPA:  High Power Amplifier fault\n";
  }
  VirtualPlatform v;
  auto p = std::make_unique<Program>(v);
  init_fault_log(*p);
  load_fault_log(*p);
  p->core.polled_unit = Unit::A;
  p->link.last_command_code = 8;
  long peak = 0;
  for (auto _ : state) {
    const long before = g_in_use.load();
    g_peak = before;
    add_fault(*p, 19);
    save_new_faults(*p);
    peak = std::max(peak, g_peak.load() - before);
  }
  state.counters["save_peak_kB"] = static_cast<double>(peak) / 1024;
  state.counters["records"] = static_cast<double>(p->screens.fault_log.records.size());
  p.reset();
  std::filesystem::current_path(old_dir);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_NewFaultRecord)->Arg(1000)->Arg(100000)->Arg(1000000)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zeltra
