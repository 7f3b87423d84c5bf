// Time the equipment model takes per frame, from the first byte to the reply.
#include <benchmark/benchmark.h>

#include "sim/equipment.h"

namespace {

// Times the equipment model on one fixed command frame per benchmark, fed a character at a time as
// a serial line would deliver it. The model and the reply buffer live for the whole run, so any
// state a frame sets carries into the next. Items per second are therefore whole frames, not
// characters.
void run_frame(benchmark::State& state, const char* frame) {
  zeltra::sim::Equipment eq;
  const zeltra::LineSettings at;
  zeltra::sim::Reply r;
  const std::string f = frame;
  for (auto _ : state) {
    for (char c : f) benchmark::DoNotOptimize(eq.receive(static_cast<uint8_t>(c), at, r));
    benchmark::DoNotOptimize(r.bytes.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SwitchIdentification(benchmark::State& s) { run_frame(s, "<1/ET_\r"); }
void BM_TransceiverOperating(benchmark::State& s) { run_frame(s, "<2/PACOS_\r"); }
void BM_PreselectListing(benchmark::State& s) { run_frame(s, "<3/SEL_\r"); }
void BM_FrequencySetting(benchmark::State& s) { run_frame(s, "<2/UCF_6200.0\r"); }
void BM_DroppedLongFrame(benchmark::State& s) {
  // 204 characters with the header and the carriage return.
  static const std::string f = "<1/" + std::string(200, 'X') + "\r";
  run_frame(s, f.c_str());
}

BENCHMARK(BM_SwitchIdentification);
BENCHMARK(BM_TransceiverOperating);
BENCHMARK(BM_PreselectListing);
BENCHMARK(BM_FrequencySetting);
BENCHMARK(BM_DroppedLongFrame);

}  // namespace

BENCHMARK_MAIN();
