// The metrics file on the program's run against the equipment model: what it holds with
// every unit answering, with one silent, with faults standing and with the port lost, that
// promtool accepts it each time, and when it is written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <optional>

#include "core/outside.h"
#include "platform/keys.h"
#include "program_fixture.h"
#include "virtual/virtual_serial.h"

namespace zeltra::integration {
namespace {

// Runs the program in virtual time against the modelled equipment and reads the written file back
// as a map from sample name to value. A test sets the file's path after start-up, changes the
// equipment or the port, lets poll cycles pass and then compares samples. Lookups read the file
// from disk again, so they show the state at the program's last write, not at the moment of the
// call; the run times are chosen to span enough 12 s status cycles. Format checks run promtool
// through the shell, and the last test watches only when the file is replaced.
constexpr const char* kMetrics = "zeltra.prom";

// "name{labels}" to value, for every sample of the file.
std::map<std::string, double> samples(const std::string& text) {
  std::map<std::string, double> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    // The value follows the last blank, so a blank inside a label's value would not split the
    // name. A sample with a timestamp behind its value would be misread: the timestamp would be
    // taken for the value.
    const auto blank = line.rfind(' ');
    // A sample that occurs twice keeps its last value here, so the map cannot reveal duplicates.
    // Text that is no number makes std::stod throw and fails the test.
    out[line.substr(0, blank)] = std::stod(line.substr(blank + 1));
  }
  return out;
}

// promtool's verdict on the file, and what it said.
std::pair<int, std::string> promtool_check(const std::string& path) {
  // Standard error is joined to the output because the caller wants the complaints as well as the
  // status.
  const std::string command = "promtool check metrics < " + path + " 2>&1";
  FILE* f = popen(command.c_str(), "r");
  if (f == nullptr) return {-1, "popen failed"};
  std::string said;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, f) != nullptr) said += buffer;
  // pclose gives a wait status, not the bare exit code: on Linux an exit code of 1 arrives as 256.
  // Callers may rely only on 0 meaning success.
  return {pclose(f), said};
}

class MetricsFile : public ProgramOnTheLine {
 protected:
  void start_with_metrics(bool redundant) {
    start(redundant);
    p.outside.metrics_path = kMetrics;
  }
  std::map<std::string, double> now() { return samples(read_file(kMetrics)); }
  // An absent sample gives nullopt, which keeps "left out of the file" apart from a written 0;
  // several tests depend on that difference.
  std::optional<double> value(const std::string& sample) {
    const auto all = now();
    const auto it = all.find(sample);
    if (it == all.end()) return std::nullopt;
    return it->second;
  }
  void expect_promtool_accepts(const char* state) {
    const auto [status, said] = promtool_check(kMetrics);
    // Status and output are both checked, so a remark from promtool fails the test even where it
    // exits with 0.
    EXPECT_EQ(status, 0) << state << ": " << said << "\n" << read_file(kMetrics);
    EXPECT_EQ(said, "") << state;
  }
  // Every series of the unit in the file.
  std::vector<std::string> series_of(const std::string& unit) {
    // Names come in the map's sorted order, and the closing quote in the search keeps unit "a"
    // from matching a longer unit name.
    std::vector<std::string> out;
    for (const auto& [name, v] : now())
      if (name.find("unit=\"" + unit + "\"") != std::string::npos) out.push_back(name);
    return out;
  }
};

// These labels hold for the redundant setup only. With a single unit, Unit A is at address 1, so
// that test builds its own label string.
const std::string kA = R"(unit="a",port="COM1",address="2")";
const std::string kB = R"(unit="b",port="COM1",address="3")";
const std::string kSwu = R"(unit="swu",port="COM1",address="1")";

TEST_F(MetricsFile, HoldsTheValuesTheEquipmentReportsWithEveryUnitAnswering) {
  start_with_metrics(true);
  run_for(40 * kSecond);
  // The file as of now: the counters then match the frames the equipment has seen.
  ASSERT_TRUE(write_metrics(p));
  const auto m = now();
  const std::map<std::string, double> expected = {
      {R"(zeltra_build_info{version=")" ZELTRA_TEST_VERSION R"("})", 1},
      {R"(zeltra_port_up{port="COM1"})", 1},
      {"zeltra_unit_up{" + kSwu + "}", 1},
      {"zeltra_unit_up{" + kA + "}", 1},
      {"zeltra_unit_up{" + kB + "}", 1},
      {"zeltra_fault{" + kA + R"(,code="HPA"})", 0},
      {"zeltra_fault{" + kSwu + R"(,code="XVA"})", 0},
      {"zeltra_fault{" + kB + R"(,code="UL"})", 0},
      {"zeltra_temperature_celsius{" + kA + R"(,sensor="UCT"})", 35},
      {"zeltra_temperature_celsius{" + kB + R"(,sensor="HPT"})", 48},
      {"zeltra_voltage_volts{" + kA + R"(,monitor="USV"})", 11.0},
      {"zeltra_voltage_volts{" + kA + R"(,monitor="TIV"})", 11.5},
      {"zeltra_voltage_volts{" + kSwu + R"(,monitor="32V"})", 31.9},
      {"zeltra_voltage_volts{" + kSwu + R"(,monitor="5V"})", 4.9},
      {"zeltra_frequency_megahertz{" + kA + R"(,converter="up"})", 6175.0},
      {"zeltra_frequency_megahertz{" + kA + R"(,converter="down"})", 3950.0},
      {"zeltra_attenuation_decibels{" + kA + R"(,converter="up"})", 12.5},
      {"zeltra_attenuation_decibels{" + kA + R"(,converter="down"})", 3.0},
      {"zeltra_preselect_selected{" + kA + "}", 1},
      {"zeltra_transmitter_state{" + kA + R"(,state="ON"})", 1},
      {"zeltra_transmitter_state{" + kA + R"(,state="OFF"})", 0},
      {"zeltra_switch_path_unit{" + kSwu + R"(,path="uplink",to="a"})", 1},
      {"zeltra_switch_path_unit{" + kSwu + R"(,path="uplink",to="b"})", 0},
      {"zeltra_switch_path_auto{" + kSwu + R"(,path="downlink"})", 1},
      {R"(zeltra_fault_records_total{port="COM1"})", 0},
      {R"(zeltra_journal_messages_dropped_total{port="COM1"})", 0},
  };
  // Only the listed samples are compared; others in the file are allowed. The count() check comes
  // first because at() would throw on a missing name.
  for (const auto& [name, v] : expected) {
    ASSERT_TRUE(m.count(name)) << name << "\n" << read_file(kMetrics);
    EXPECT_DOUBLE_EQ(m.at(name), v) << name;
  }
  // Every fault flag of every unit: 10 of the switch unit, 15 of each transceiver.
  int flags = 0;
  // The brace belongs to the prefix: without it zeltra_fault_records_total would be counted too
  // and give 41 instead of 40.
  for (const auto& [name, v] : m) flags += name.rfind("zeltra_fault{", 0) == 0;
  EXPECT_EQ(flags, 40);
  const double sent = m.at(R"(zeltra_frames_sent_total{port="COM1"})");
  EXPECT_EQ(sent, static_cast<double>(peer().frames_received().size()));
  // The last frame's reply may be on its way.
  EXPECT_GE(m.at(R"(zeltra_replies_received_total{port="COM1"})"), sent - 1);
  EXPECT_EQ(m.at(R"(zeltra_reply_timeouts_total{port="COM1"})"), 0);
  // The last reply's time: the virtual clock's, within the last poll cycle.
  const double last = m.at("zeltra_unit_last_reply_timestamp_seconds{" + kA + "}");
  std::tm start{};
  // tm_year counts from 1900 and tm_mon from 0, so 11 is December. With tm_isdst at -1, mktime
  // itself works out whether summer time applies to this local time.
  start.tm_year = 126, start.tm_mon = 11, start.tm_mday = 23, start.tm_hour = 10, start.tm_isdst = -1;
  const double t0 = static_cast<double>(std::mktime(&start));
  const double elapsed = static_cast<double>(vp.elapsed_us()) / 1e6;
  // One 12 s cycle and a second of margin: at 40 s elapsed, a last reply at 27 s or earlier fails.
  EXPECT_GT(last, t0 + elapsed - 13);
  EXPECT_LE(last, t0 + elapsed);
  expect_promtool_accepts("all units up");
}

TEST_F(MetricsFile, SilentUnitKeepsOnlyItsUpAndItsLastReply) {
  start_with_metrics(true);
  run_for(30 * kSecond);
  const double answered = *value("zeltra_unit_last_reply_timestamp_seconds{" + kB + "}");
  equipment().transceiver(sim::UnitId::B).silent = true;
  run_for(40 * kSecond);
  EXPECT_EQ(value("zeltra_unit_up{" + kB + "}"), 0.0);
  // Listed in sorted order, as series_of returns them; "last_reply" comes before "up".
  const std::vector<std::string> expected = {
      "zeltra_unit_last_reply_timestamp_seconds{" + kB + "}", "zeltra_unit_up{" + kB + "}"};
  EXPECT_EQ(series_of("b"), expected);
  // Unit B may still have replied between the write read above and its falling silent, hence the
  // margin. A timestamp that kept moving through the 40 s of silence would exceed it.
  EXPECT_LE(*value("zeltra_unit_last_reply_timestamp_seconds{" + kB + "}"), answered + 13);
  EXPECT_GT(*value(R"(zeltra_reply_timeouts_total{port="COM1"})"), 0);
  EXPECT_EQ(value("zeltra_unit_up{" + kA + "}"), 1.0);
  expect_promtool_accepts("Unit B silent");

  equipment().transceiver(sim::UnitId::B).silent = false;
  run_for(40 * kSecond);
  EXPECT_EQ(value("zeltra_unit_up{" + kB + "}"), 1.0);
  EXPECT_EQ(value("zeltra_temperature_celsius{" + kB + R"(,sensor="UCT"})"), 35.0);
}

TEST_F(MetricsFile, StandingFaultReadsOneAndIsWrittenWithinASecondOfItsRecord) {
  start_with_metrics(true);
  run_for(20 * kSecond);
  equipment().transceiver(sim::UnitId::A).faults.set_fault(5, true);  // HPA
  equipment().switch_unit().faults.set_fault(0, true);                // XVA
  // Stops at the first of the two faults to be recorded, so the file must show 1 after this short
  // wait and 2 only after the longer run.
  run_until(vp.elapsed_us() + 40 * kSecond, [&] { return p.screens.fault_log.records.size() == 1; });
  ASSERT_EQ(p.screens.fault_log.records.size(), 1u);
  run_for(kSecond + kSecond / 10);
  EXPECT_EQ(value(R"(zeltra_fault_records_total{port="COM1"})"), 1.0) << read_file(kMetrics);
  run_for(30 * kSecond);
  EXPECT_EQ(value("zeltra_fault{" + kA + R"(,code="HPA"})"), 1.0);
  EXPECT_EQ(value("zeltra_fault{" + kSwu + R"(,code="XVA"})"), 1.0);
  EXPECT_EQ(value(R"(zeltra_fault_records_total{port="COM1"})"), 2.0);
  expect_promtool_accepts("faults standing");

  // Gone again: OK* before F6 reads 0, as OK does.
  equipment().transceiver(sim::UnitId::A).faults.set_fault(5, false);
  run_for(30 * kSecond);
  // The screen shows that the cleared fault is still marked, so the 0 below is read from OK* and
  // not from a plain OK.
  EXPECT_EQ(text_at(12, 49, 3), "OK*");
  EXPECT_EQ(value("zeltra_fault{" + kA + R"(,code="HPA"})"), 0.0);
}

TEST_F(MetricsFile, NotAvailableItemsAreLeftOut) {
  start_with_metrics(false);
  auto& trx = equipment().transceiver(sim::UnitId::A);
  trx.faults.set_na(5, true);                  // HPA
  trx.monitor_na[sim::kHpt] = true;
  run_for(40 * kSecond);
  const std::string a = R"(unit="a",port="COM1",address="1")";
  EXPECT_EQ(value("zeltra_fault{" + a + R"(,code="HPA"})"), std::nullopt);
  // A neighbouring flag still reads 0, which shows that only the N/A item is dropped, not the
  // unit's whole set.
  EXPECT_EQ(value("zeltra_fault{" + a + R"(,code="LNA"})"), 0.0);
  EXPECT_EQ(value("zeltra_temperature_celsius{" + a + R"(,sensor="HPT"})"), std::nullopt);
  EXPECT_TRUE(series_of("swu").empty());
  EXPECT_TRUE(series_of("b").empty());
  expect_promtool_accepts("single, N/A items");
}

TEST_F(MetricsFile, LostPortReadsZeroAndTheUnitsGoSilent) {
  start_with_metrics(true);
  run_for(30 * kSecond);
  vp.virtual_serial().unplug(true);
  // Two seconds is far less than a 12 s cycle, so the loss has to reach the file without waiting
  // for a cycle to end. The units get 40 s more, as they go down only when their polls stay
  // unanswered.
  run_for(2 * kSecond);
  EXPECT_EQ(value(R"(zeltra_port_up{port="COM1"})"), 0.0);
  run_for(40 * kSecond);
  for (const std::string& unit : {kSwu, kA, kB}) EXPECT_EQ(value("zeltra_unit_up{" + unit + "}"), 0.0);
  expect_promtool_accepts("port lost");
  vp.virtual_serial().unplug(false);
  run_for(40 * kSecond);
  EXPECT_EQ(value(R"(zeltra_port_up{port="COM1"})"), 1.0);
  EXPECT_EQ(value("zeltra_unit_up{" + kA + "}"), 1.0);
}

// The times at which the file was replaced (each rename gives it a new inode).
class WriteTimes {
 public:
  // Records the time of the look, not of the write, so it must be called often: two replacements
  // between looks count as one. A file already there at the first look counts as a write.
  void look(int64_t t_us) {
    struct stat st {};
    if (stat(kMetrics, &st) != 0 || st.st_ino == inode_) return;
    inode_ = st.st_ino;
    times.push_back(t_us);
  }
  std::vector<int64_t> times;

 private:
  ino_t inode_ = 0;
};

TEST_F(MetricsFile, WrittenAfterEveryStatusCycleNeverTwiceASecondAndEvery15SecondsElsewhere) {
  start_with_metrics(true);
  WriteTimes w;
  run_until(vp.elapsed_us() + 60 * kSecond, [&] { w.look(vp.elapsed_us()); });
  // A status-page cycle at 9600 baud is 24 half-second ticks.
  ASSERT_GE(w.times.size(), 5u);
  for (std::size_t i = 1; i < w.times.size(); ++i) {
    EXPECT_GE(w.times[i] - w.times[i - 1], kMetricsMinIntervalUs) << i;
    // A cycle of 24 half-seconds is 12 s; one more tick is allowed for the write.
    EXPECT_LE(w.times[i] - w.times[i - 1], 12 * kSecond + kSecond / 2) << i;
  }
  // On the comm/util page (no status cycle ends) and in terminal mode (no polls at all).
  for (int key : {keys::kF3, keys::kF4}) {
    vp.key_at(vp.elapsed_us() + kSecond / 10, key);
    // A fresh watcher takes the file left by the previous page as its first entry, so three
    // entries mean at least two new writes.
    WriteTimes elsewhere;
    run_until(vp.elapsed_us() + 50 * kSecond, [&] { elsewhere.look(vp.elapsed_us()); });
    ASSERT_GE(elsewhere.times.size(), 3u) << key;
    for (std::size_t i = 1; i < elsewhere.times.size(); ++i) {
      EXPECT_GE(elsewhere.times[i] - elsewhere.times[i - 1], kMetricsMinIntervalUs);
      EXPECT_LE(elsewhere.times[i] - elsewhere.times[i - 1], kMetricsMaxIntervalUs + kSecond / 2);
    }
  }
}

}  // namespace
}  // namespace zeltra::integration
