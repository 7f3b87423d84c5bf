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
//   status_polls_per_min    status polls (PACOS_, PACMS_, PACFS_) per minute of the noisy hour
//   id_polls_per_min        identification polls (ET_) per minute of the noisy hour
//   wrong_address_s         seconds of the noisy hour in which a unit's address in use was not
//                           its own (every poll and setting for it went elsewhere)
// BM_NoisyStatusPageSeeds: the same with noise seeds 1..n (the arguments: garble %, drop %, n),
// the average of each figure and the worst (status_polls_per_min_lowest, false_faults_most,
// recovery_cycles_most), stray frames and wrong-address seconds over all n hours.
// BM_NoisyRealFaults: real faults set and cleared during the noisy hour, how many are recorded
// and how late (see there).
// BM_NoisyEdits: the operator changes a setting of Unit A on the comm/util page once a minute
// for an hour of noise, after 40 s on the status page each time (the arguments: garble %,
// and digits changed into other digits per thousand). Counters:
//   edits_sent              setting frames for Unit A sent
//   edits_astray            of those, frames to another address than Unit A's
//   unknown_polls_per_hour  frames to an address that no unit has
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/main_loop.h"
#include "core/startup.h"
#include "platform/keys.h"
#include "sim/line_peer.h"
#include "state/fields.h"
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

// As the main loop waits: a key held back by a poll must not cut every wait short.
void idle_after_pass(Program& p, VirtualPlatform& v, int64_t until_us) {
  const int64_t until = std::min(next_half_second_us(p), until_us);
  if (p.link.key_lock != 0 && v.key_waiting()) {
    v.idle_ignoring_keys(until);
  } else {
    v.idle(until);
  }
}

void run_until(Program& p, VirtualPlatform& v, int64_t until_us) {
  while (v.elapsed_us() < until_us) {
    if (main_loop_pass(p) == PassResult::Idle) idle_after_pass(p, v, until_us);
  }
}

bool known_address(const std::string& frame) {
  return frame.rfind("<1/", 0) == 0 || frame.rfind("<2/", 0) == 0 || frame.rfind("<3/", 0) == 0;
}

bool is_status_poll(const std::string& frame) {
  const std::size_t slash = frame.find('/');
  if (slash == std::string::npos) return false;
  const std::string_view m = std::string_view(frame).substr(slash + 1);
  return m == "PACOS_" || m == "PACMS_" || m == "PACFS_";
}

bool is_id_poll(const std::string& frame) {
  const std::size_t slash = frame.find('/');
  return slash != std::string::npos && std::string_view(frame).substr(slash + 1) == "ET_";
}

// True while every unit's address in use is its own (1, 2 and 3).
bool addresses_right(Program& p) {
  static constexpr PerUnit<const char*> kOwn{{"1", "2", "3"}};
  for (Unit unit : kUnits) {
    const char* a = comm_field(p, unit, 0).value;
    if (std::strncmp(a, kOwn[unit], FieldDesc::kValueSize) != 0) return false;
  }
  return true;
}

// As run_until, adding up the virtual time during which an address in use was wrong.
void run_watching(Program& p, VirtualPlatform& v, int64_t until_us, int64_t& wrong_us) {
  while (v.elapsed_us() < until_us) {
    const int64_t before = v.elapsed_us();
    const bool right = addresses_right(p);
    if (main_loop_pass(p) == PassResult::Idle) idle_after_pass(p, v, until_us);
    if (!right) wrong_us += v.elapsed_us() - before;
  }
}

// A redundant set-up at addresses 1, 2 and 3, started and polled for two minutes.
std::unique_ptr<Program> started(VirtualPlatform& v, EquipmentLinePeer& line) {
  std::ofstream("zeltra.ini") << "redundant_flag = 1\nuser_addr = 1\ncom_port = 0\nuser_br = 0\n"
                                 "user_ps = 0\ndisplay_type = 0\n";
  auto p = std::make_unique<Program>(v);
  v.attach_peer(&line);
  if (start_up(*p) != 0) return nullptr;
  run_until(*p, v, v.elapsed_us() + 120 * kSecond);
  return p;
}

// The figures of one noisy hour and the recovery after it.
struct NoisyHour {
  double false_faults = 0, unknown_polls = 0, frames_sent = 0, wrong_at_end = 0, recovery = -1;
  double status_polls = 0, id_polls = 0, wrong_address_s = 0;
};

// One hour with the line's noise from `seed` (0: the line's own default), or nothing when the
// start-up failed.
std::optional<NoisyHour> noisy_hour(int garble, int drop, uint32_t seed) {
  NoisyHour h;
  test::TempDir dir;
  VirtualPlatform v;
  EquipmentLinePeer line(sim::Setup::Redundant);
  auto p = started(v, line);
  if (!p) return std::nullopt;
  const std::vector<std::string> clean = picture(*p);
  const std::size_t frames_before = line.frames_received().size();

  if (seed != 0) line.noise() = sim::LineNoise(seed);
  line.noise().set_garble_percent(garble);
  line.noise().set_drop_percent(drop);
  int64_t wrong_us = 0;
  run_watching(*p, v, v.elapsed_us() + 3600 * kSecond, wrong_us);
  line.noise().set_garble_percent(0);
  line.noise().set_drop_percent(0);
  h.false_faults = static_cast<double>(p->screens.fault_log.records.size());
  h.wrong_address_s = static_cast<double>(wrong_us) / kSecond;
  const auto& frames = line.frames_received();
  for (std::size_t i = frames_before; i < frames.size(); ++i) {
    h.unknown_polls += !known_address(frames[i]);
    h.status_polls += is_status_poll(frames[i]);
    h.id_polls += is_id_poll(frames[i]);
  }
  h.frames_sent = static_cast<double>(frames.size() - frames_before);
  h.wrong_at_end = differences(picture(*p), clean);

  // The operator clears the marks and asks for everything again.
  const int64_t quiet = v.elapsed_us();
  v.key_at(quiet + kSecond, keys::kF6);
  for (int64_t t = quiet + kSecond; t <= quiet + 600 * kSecond; t += kSecond / 2) {
    run_until(*p, v, t);
    if (t > quiet + kSecond && differences(picture(*p), clean) == 0) {
      h.recovery = static_cast<double>(t - quiet) / kSecond;
      break;
    }
  }
  v.attach_peer(nullptr);
  return h;
}

double cycles(double recovery_s) { return recovery_s < 0 ? -1 : recovery_s / kCycleSeconds; }

void BM_NoisyStatusPage(benchmark::State& state) {
  const int garble = static_cast<int>(state.range(0));
  const int drop = static_cast<int>(state.range(1));
  NoisyHour h;
  for (auto _ : state) {
    const std::optional<NoisyHour> run = noisy_hour(garble, drop, 0);
    if (!run) {
      state.SkipWithError("start-up failed");
      return;
    }
    h = *run;
  }
  state.counters["false_faults_per_hour"] = h.false_faults;
  state.counters["unknown_polls_per_hour"] = h.unknown_polls;
  state.counters["frames_per_hour"] = h.frames_sent;
  state.counters["wrong_fields_at_end"] = h.wrong_at_end;
  state.counters["recovery_s"] = h.recovery;
  state.counters["recovery_cycles"] = cycles(h.recovery);
  state.counters["status_polls_per_min"] = h.status_polls / 60;
  state.counters["id_polls_per_min"] = h.id_polls / 60;
  state.counters["wrong_address_s"] = h.wrong_address_s;
}
BENCHMARK(BM_NoisyStatusPage)->Args({0, 0})->Args({10, 0})->Args({30, 10})->Iterations(1)->Unit(benchmark::kMillisecond);

// One seed is one sample of the noise: the same hour with noise seeds 1..n, the average and
// the worst of each figure.
void BM_NoisyStatusPageSeeds(benchmark::State& state) {
  const int garble = static_cast<int>(state.range(0));
  const int drop = static_cast<int>(state.range(1));
  const int seeds = static_cast<int>(state.range(2));
  double polls = 0, polls_lowest = 0, faults = 0, faults_most = 0, rec = 0, rec_most = 0;
  double stray = 0, wrong_address_s = 0;
  for (auto _ : state) {
    polls = faults = rec = rec_most = faults_most = stray = wrong_address_s = 0;
    polls_lowest = 1e9;
    for (int seed = 1; seed <= seeds; ++seed) {
      const std::optional<NoisyHour> h = noisy_hour(garble, drop, static_cast<uint32_t>(seed));
      if (!h) {
        state.SkipWithError("start-up failed");
        return;
      }
      polls += h->status_polls / 60;
      polls_lowest = std::min(polls_lowest, h->status_polls / 60);
      faults += h->false_faults;
      faults_most = std::max(faults_most, h->false_faults);
      // A run that never recovered counts as the worst.
      const double c = h->recovery < 0 ? 1e9 : cycles(h->recovery);
      rec += c;
      rec_most = std::max(rec_most, c);
      stray += h->unknown_polls;
      wrong_address_s += h->wrong_address_s;
    }
  }
  state.counters["status_polls_per_min"] = polls / seeds;
  state.counters["status_polls_per_min_lowest"] = polls_lowest;
  state.counters["false_faults_per_hour"] = faults / seeds;
  state.counters["false_faults_most"] = faults_most;
  state.counters["recovery_cycles"] = rec / seeds;
  state.counters["recovery_cycles_most"] = rec_most;
  state.counters["unknown_polls_all"] = stray;
  state.counters["wrong_address_s_all"] = wrong_address_s;
}
BENCHMARK(BM_NoisyStatusPageSeeds)->Args({10, 0, 8})->Args({30, 10, 8})->Args({10, 0, 100})->Args({30, 10, 100})->Iterations(1)->Unit(benchmark::kMillisecond);

// Real faults under noise, one after the other through the noisy hour: each stands for a while
// and is then gone for 30 s, on Unit A and Unit B in turn and on each of their items but UL and
// DL (which the switch unit acts on).
struct RealFaults {
  double faults = 0, missed = 0, extra = 0;
  double delay_s = 0, delay_most_s = 0;  // onset to the record in the list
  double stamp_s = 0, stamp_most_s = 0;  // onset to the record's time of day
};

int seconds_of_day(int64_t us) { return 10 * 3600 + static_cast<int>(us / kSecond); }
int seconds_of(const char* hh_mm_ss) {
  const std::string t(hh_mm_ss);
  return std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(3, 2)) * 60 + std::stoi(t.substr(6, 2));
}

bool real_faults_hour(int garble, int drop, uint32_t seed, int stand_s, RealFaults& r) {
  static constexpr int kItems[] = {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  test::TempDir dir;
  VirtualPlatform v;
  EquipmentLinePeer line(sim::Setup::Redundant);
  auto p = started(v, line);
  if (!p) return false;
  if (seed != 0) line.noise() = sim::LineNoise(seed);
  line.noise().set_garble_percent(garble);
  line.noise().set_drop_percent(drop);
  auto& records = p->screens.fault_log.records;
  const int64_t stand = stand_s * kSecond, period = stand + 30 * kSecond;
  for (int n = 0; n < 3600 * kSecond / period; ++n) {
    const int64_t onset = v.elapsed_us();
    run_until(*p, v, onset);
    const std::size_t before = records.size();
    auto& faults = line.equipment().transceiver(n % 2 ? sim::UnitId::B : sim::UnitId::A).faults;
    const int item = kItems[(n / 2) % std::size(kItems)];
    faults.set_fault(item, true);
    int64_t seen = -1;
    for (int64_t t = onset; t < onset + period; t += kSecond / 10) {
      if (t == onset + stand) faults.set_fault(item, false);
      run_until(*p, v, t);
      if (seen < 0 && records.size() > before) seen = t - onset;
    }
    ++r.faults;
    const std::size_t made = records.size() - before;
    if (made == 0) {
      ++r.missed;
      continue;
    }
    r.extra += static_cast<double>(made - 1);
    const double delay = static_cast<double>(seen) / kSecond;
    r.delay_s += delay;
    r.delay_most_s = std::max(r.delay_most_s, delay);
    auto first = records.begin();
    std::advance(first, static_cast<std::ptrdiff_t>(before));
    const double stamp = seconds_of(first->time) - seconds_of_day(onset);
    r.stamp_s += stamp;
    r.stamp_most_s = std::max(r.stamp_most_s, stamp);
  }
  v.attach_peer(nullptr);
  return true;
}

// What the fault rules cost a real fault, over noise seeds 1..n (the arguments: garble %,
// drop %, n, seconds each fault stands). Counters: faults set, missed (no record before the
// next fault), extra records (a second record of the fault or a record of a fault that is not
// there), and the average and most seconds from the onset to the record in the list (delay)
// and to the record's time stamp (stamp; the record keeps the moment of the first read).
void BM_NoisyRealFaults(benchmark::State& state) {
  const int garble = static_cast<int>(state.range(0));
  const int drop = static_cast<int>(state.range(1));
  const int seeds = static_cast<int>(state.range(2));
  const int stand_s = static_cast<int>(state.range(3));
  RealFaults r;
  for (auto _ : state) {
    r = RealFaults{};
    for (int seed = 1; seed <= seeds; ++seed) {
      if (!real_faults_hour(garble, drop, static_cast<uint32_t>(seed), stand_s, r)) {
        state.SkipWithError("start-up failed");
        return;
      }
    }
  }
  const double recorded = r.faults - r.missed;
  state.counters["faults"] = r.faults;
  state.counters["missed"] = r.missed;
  state.counters["extra_records"] = r.extra;
  state.counters["delay_s"] = recorded > 0 ? r.delay_s / recorded : 0;
  state.counters["delay_most_s"] = r.delay_most_s;
  state.counters["stamp_s"] = recorded > 0 ? r.stamp_s / recorded : 0;
  state.counters["stamp_most_s"] = r.stamp_most_s;
}
BENCHMARK(BM_NoisyRealFaults)->Args({0, 0, 1, 30})->Args({10, 0, 8, 30})->Args({10, 0, 8, 270})->Args({30, 10, 8, 270})->Iterations(1)->Unit(benchmark::kMillisecond);

// Noise that changes a digit into another digit, which a reply's form cannot catch: each
// digit the equipment sends becomes another one with the given chance (per thousand).
class DigitNoise : public EquipmentLinePeer {
 public:
  DigitNoise(sim::Setup setup, int per_mille) : EquipmentLinePeer(setup), per_mille_(per_mille) {}
  bool take_byte(int64_t now_us, LineByte& out) override {
    if (!EquipmentLinePeer::take_byte(now_us, out)) return false;
    if (out.byte >= '0' && out.byte <= '9' && static_cast<int>(next() % 1000) < per_mille_) {
      out.byte = static_cast<uint8_t>('0' + (out.byte - '0' + 1 + next() % 9) % 10);
    }
    return true;
  }

 private:
  uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  int per_mille_;
  uint32_t state_ = 2463534242u;
};

// Keys one every 0.3 s from `at`: 'h' Home, 'd' Down, any other character typed.
void keys_at(VirtualPlatform& v, int64_t at, std::string_view typed) {
  for (const char k : typed) {
    if (k == 'h') v.key_at(at, keys::kHome);
    else if (k == 'd') v.key_at(at, keys::kDown);
    else v.type_at(at, std::string(1, k));
    at += 3 * kSecond / 10;
  }
}

void BM_NoisyEdits(benchmark::State& state) {
  const int garble = static_cast<int>(state.range(0));
  const int digits = static_cast<int>(state.range(1));
  double sent = 0, astray = 0, unknown = 0;
  for (auto _ : state) {
    test::TempDir dir;
    VirtualPlatform v;
    DigitNoise line(sim::Setup::Redundant, digits);
    auto p = started(v, line);
    if (!p) {
      state.SkipWithError("start-up failed");
      return;
    }
    const std::size_t frames_before = line.frames_received().size();
    line.noise().set_garble_percent(garble);
    for (int minute = 0; minute < 60; ++minute) {
      const int64_t t = v.elapsed_us();
      v.key_at(t + kSecond / 10, keys::kF1);
      v.key_at(t + 40 * kSecond, keys::kF3);
      // Unit A's RFJ, 12 and 13 in turn.
      keys_at(v, t + 42 * kSecond, minute % 2 == 0 ? "h\tddddd12\r" : "h\tddddd13\r");
      run_until(*p, v, t + 60 * kSecond);
    }
    line.noise().set_garble_percent(0);
    sent = astray = unknown = 0;
    const auto& frames = line.frames_received();
    for (std::size_t i = frames_before; i < frames.size(); ++i) {
      unknown += !known_address(frames[i]);
      // The setting, not the page's poll of it ("RFJ_" alone).
      if (frames[i].find("/RFJ_1") == std::string::npos) continue;
      ++sent;
      astray += frames[i].rfind("<2/", 0) != 0;
    }
    v.attach_peer(nullptr);
  }
  state.counters["edits_sent"] = sent;
  state.counters["edits_astray"] = astray;
  state.counters["unknown_polls_per_hour"] = unknown;
}
BENCHMARK(BM_NoisyEdits)->Args({0, 0})->Args({10, 0})->Args({0, 20})->Args({10, 20})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zeltra

BENCHMARK_MAIN();
