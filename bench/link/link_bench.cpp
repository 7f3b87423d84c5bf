// Cost of one poll reply: decode copy, decoder, field updates and the column redraw.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "link/replies.h"
#include "screens/fault_log.h"
#include "screens/pages.h"
#include "state/field_tables.h"
#include "state/program.h"
#include "virtual/virtual_platform.h"

namespace zeltra {
namespace {

struct Reply {
  int code;
  Unit unit;
  const char* changing[2];  // alternated so that every reply changes the shown values
};

const Reply kReplies[] = {
    {2, Unit::Switch, {">1/PACOS_0F02030000\r]", ">1/PACOS_F0020361\r]"}},
    {3, Unit::Switch, {">1/PACMS_AEAE7E96\r]", ">1/PACMS_00000000\r]"}},
    {6, Unit::A, {">2/PACOS_181F0F6E7D1942\r]", ">2/PACOS_18200F6E7D2028\r]"}},
    {7, Unit::A, {">2/PACMS_4B4A5EFEFEFEFEFE\r]", ">2/PACMS_3C3C3C1A1A1A1A1A\r]"}},
    {8, Unit::A, {">2/PACFS_\x08\x08\x08\x08\x08\r]", ">2/PACFS_\x28\x48\x18\x58\x18\r]"}},
};

void dispatch(Program& p, const Reply& r, const char* text) {
  std::strcpy(p.core.reply_buffer, text);
  p.core.reply_write_pos = std::strlen(text);
  p.link.last_command_code = r.code;
  p.core.polled_unit = r.unit;
  dispatch_reply(p);
}

// state.range(0): which reply; range(1): 1 alternates the values, 0 repeats them.
void BM_PollReply(benchmark::State& state) {
  VirtualPlatform vp;
  Program p(vp);
  p.core.config.redundant_flag = 1;
  init_field_tables(p);
  init_fault_log(p);
  p.screens.current_screen = Screen::Status;
  const Reply& r = kReplies[state.range(0)];
  const bool alternate = state.range(1) != 0;
  std::size_t i = 0;
  for (auto _ : state) {
    dispatch(p, r, r.changing[alternate ? (i++ & 1) : 0]);
    benchmark::DoNotOptimize(p.screens.status_fields[0].value[0]);
  }
  state.SetLabel(std::string(r.changing[0]).substr(3, 6) + (alternate ? " changing" : " steady"));
}
BENCHMARK(BM_PollReply)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});
// Transceiver fault replies in steady state only: a changing one logs a fault and writes
// the fault-log file, which is a file-system benchmark, not a decoder one.
BENCHMARK(BM_PollReply)->Args({4, 0});

}  // namespace
}  // namespace zeltra
