// The fault watch: each unit's fault status read on every page, a new fault recorded when it
// is first read and shown on the alarm line, whatever page the operator looks at.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "program_fixture.h"
#include "screens/colours.h"
#include "state/fields.h"

namespace zeltra::integration {
namespace {

constexpr int kAlarm = kStandardColours.alarm_colour;

enum class Page { Preselect, Comm, Terminal, Keys, FaultLog };

struct PageCase {
  const char* name;
  Page page;
  bool redundant;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class FaultWatch : public ProgramOnTheLine {
 protected:
  void go_to(Page page) {
    const int64_t t = vp.elapsed_us() + kSecond / 10;
    switch (page) {
      case Page::Preselect: vp.key_at(t, keys::kF2); break;
      case Page::Comm: vp.key_at(t, keys::kF3); break;
      case Page::Terminal: vp.key_at(t, keys::kF4); break;
      case Page::Keys:
        vp.key_at(t, keys::kF4);
        vp.key_at(t + kSecond / 10, keys::kAltK);
        break;
      case Page::FaultLog: vp.key_at(t, keys::kF5); break;
    }
    run_for(kSecond);
  }
  // The virtual clock's time of day at elapsed time `us` (it starts at 10:00:00).
  static int seconds_of_day(int64_t us) { return 10 * 3600 + static_cast<int>(us / kSecond); }
  static int seconds_of(const std::string& hh_mm_ss) {
    return std::stoi(hh_mm_ss.substr(0, 2)) * 3600 + std::stoi(hh_mm_ss.substr(3, 2)) * 60 +
           std::stoi(hh_mm_ss.substr(6, 2));
  }
  // The redundant set-up on `line`, started and polled for 20 s.
  void start_on(EquipmentLinePeer& line) {
    vp.attach_peer(&line);
    std::ofstream("zeltra.ini") << ini_text(true, 1, 0, 0);
    ASSERT_EQ(start_up(p), 0);
    run_for(20 * kSecond);
  }
  // Runs `us` and returns, per unit, the longest time between two fault-status polls of it.
  PerUnit<int64_t> longest_fault_poll_gaps(int64_t us) {
    PerUnit<int64_t> last{{vp.elapsed_us(), vp.elapsed_us(), vp.elapsed_us()}}, gap{};
    PerUnit<int64_t> seen = p.link.faults_read_us;
    run_until(vp.elapsed_us() + us, [&] {
      for (Unit u : kUnits) {
        if (p.link.faults_read_us[u] == seen[u]) continue;
        seen[u] = p.link.faults_read_us[u];
        gap[u] = std::max(gap[u], vp.elapsed_us() - last[u]);
        last[u] = vp.elapsed_us();
      }
    });
    for (Unit u : kUnits) gap[u] = std::max(gap[u], vp.elapsed_us() - last[u]);
    return gap;
  }
};

class FaultWatchOnPage : public FaultWatch, public ::testing::WithParamInterface<PageCase> {};

TEST_P(FaultWatchOnPage, AFaultIsRecordedWhenFirstReadAndStandsOnTheAlarmLine) {
  const PageCase& c = GetParam();
  start(c.redundant);
  run_for(20 * kSecond);
  go_to(c.page);
  run_for(5 * kSecond);
  const int64_t onset = vp.elapsed_us();
  equipment().transceiver(sim::UnitId::A).faults.set_fault(5, true);  // HPA
  run_for(16 * kSecond);

  ASSERT_EQ(p.screens.fault_log.records.size(), 1u);
  const FaultRecord& r = p.screens.fault_log.records.front();
  EXPECT_STREQ(r.equipment, "Unit A");
  const int stamped = seconds_of(r.time);
  EXPECT_GE(stamped, seconds_of_day(onset));
  EXPECT_LE(stamped, seconds_of_day(onset) + 15) << r.time;
  EXPECT_EQ(read_file("zeltra.flt").substr(9, 8), r.time);
  EXPECT_EQ(text_at(29, 1, 18), "FAULT  UNIT A HPA ");
  EXPECT_EQ(colour_at(29, 1), kAlarm);
  EXPECT_EQ(vp.bells(), 1);
  if (c.page == Page::FaultLog) {
    // The list shows the new record at once.
    EXPECT_NE(text_at(3, 1, 80).find("Total number of stored faults = 1"), std::string::npos);
  }

  // Back on the status page the flag shows the fault; it is not recorded again.
  vp.key_at(vp.elapsed_us() + kSecond / 10, c.page == Page::Keys ? keys::kAltX : keys::kF1);
  if (c.page == Page::Keys) vp.key_at(vp.elapsed_us() + kSecond / 5, keys::kF1);
  run_for(15 * kSecond);
  EXPECT_EQ(text_at(12, 49, 3), "FLT");
  EXPECT_EQ(p.screens.fault_log.records.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, FaultWatchOnPage,
    ::testing::Values(PageCase{"preselect_redundant", Page::Preselect, true},
                      PageCase{"preselect_single", Page::Preselect, false},
                      PageCase{"comm_redundant", Page::Comm, true},
                      PageCase{"comm_single", Page::Comm, false},
                      PageCase{"terminal_redundant", Page::Terminal, true},
                      PageCase{"terminal_single", Page::Terminal, false},
                      PageCase{"keys_redundant", Page::Keys, true},
                      PageCase{"fault_log_redundant", Page::FaultLog, true},
                      PageCase{"fault_log_single", Page::FaultLog, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(FaultWatchOnPage, EachUnitsFaultsAreReadAtMost15SecondsApart) {
  const PageCase& c = GetParam();
  start(c.redundant);
  run_for(20 * kSecond);
  go_to(c.page);
  const PerUnit<int64_t> gaps = longest_fault_poll_gaps(60 * kSecond);
  for (Unit u : units_on_line(p)) {
    EXPECT_LE(gaps[u], 15 * kSecond) << "unit " << u;
  }
}

TEST_F(FaultWatch, TheStatusPageSendsNoExtraFaultPolls) {
  start(true);
  run_for(20 * kSecond);
  const std::size_t mark = frames().size();
  run_for(60 * kSecond);
  const auto f = frames(mark);
  const auto fault_polls = static_cast<std::size_t>(
      std::count_if(f.begin(), f.end(), [](const std::string& s) { return s.find("PACFS_") != s.npos; }));
  // One per unit and 12-second cycle, as the status sequences send them.
  EXPECT_EQ(fault_polls, 15u);
}

TEST_F(FaultWatch, AFaultThatComesAndGoesOnTheCommPageIsRecorded) {
  start(true);
  run_for(20 * kSecond);
  go_to(Page::Comm);
  run_for(3 * kSecond);
  auto& faults = equipment().transceiver(sim::UnitId::B).faults;
  faults.set_fault(6, true);  // LNA
  run_for(13 * kSecond);
  faults.set_fault(6, false);
  run_for(15 * kSecond);
  ASSERT_EQ(p.screens.fault_log.records.size(), 1u);
  EXPECT_STREQ(p.screens.fault_log.records.front().equipment, "Unit B");
  EXPECT_EQ(std::string(p.screens.fault_log.records.front().fault_text).substr(0, 3), "LNA");
  // Gone again: nothing stands on the alarm line.
  EXPECT_EQ(text_at(29, 1, 80), std::string(80, ' '));
}

TEST_F(FaultWatch, AWatchPollHoldsATypedFrameBackByOneExchangeAtMostAndIsNotEchoed) {
  start(true);
  run_for(20 * kSecond);
  go_to(Page::Terminal);
  std::size_t watch_frame = 0;
  bool typed = false;
  run_until(vp.elapsed_us() + 30 * kSecond, [&] {
    if (!typed && p.link.watch_poll_outstanding) {
      vp.type_at(vp.elapsed_us(), "<1/pacos_\r");
      watch_frame = frames().size() - 1;
      typed = true;
    }
  });
  ASSERT_TRUE(typed);
  const auto f = frames();
  EXPECT_NE(f[watch_frame].find("PACFS_"), std::string::npos);
  // The typed frame goes out right after the watch poll's exchange.
  ASSERT_GT(f.size(), watch_frame + 1);
  EXPECT_EQ(f[watch_frame + 1], "1/PACOS_");
  // The typing window shows the typed frame and its reply, nothing of the watch's.
  for (int row = 3; row <= 23; ++row) EXPECT_EQ(text_at(row, 2, 49).find("PACFS"), std::string::npos) << row;
  EXPECT_NE(text_at(3, 2, 49).find("<1/PACOS_"), std::string::npos);
}

TEST_F(FaultWatch, NoWatchPollWhileAnEditIsOpen) {
  start(true);
  run_for(20 * kSecond);
  go_to(Page::Comm);
  run_for(2 * kSecond);
  vp.key_at(vp.elapsed_us(), keys::kDown);  // Baud Rate of the switch unit
  vp.type_at(vp.elapsed_us() + kSecond / 10, " ");  // steps it: the edit opens
  run_for(kSecond);
  ASSERT_TRUE(p.commands.field_edit_active);
  const std::size_t mark = frames().size();
  run_for(20 * kSecond);
  EXPECT_TRUE(frames(mark).empty());
}

TEST_F(FaultWatch, AUnitSilentToTheWatchIsAskedForItsIdentityAndWatchedAgainOnceItAnswers) {
  start(true);
  run_for(20 * kSecond);
  go_to(Page::Terminal);
  const std::string typing = text_at(4, 1, 80);
  equipment().transceiver(sim::UnitId::B).silent = true;
  run_for(30 * kSecond);
  EXPECT_EQ(p.link.no_comm[Unit::B], 1);
  EXPECT_STREQ(p.screens.unit_id_text[Unit::B], "No Communication ");
  EXPECT_EQ(p.link.no_comm[Unit::A], 0);

  // While it is silent, only its identification is asked for, once an interval.
  std::size_t mark = frames().size();
  run_for(30 * kSecond);
  int asked = 0;
  for (const std::string& f : frames(mark)) {
    if (f.rfind("3/", 0) != 0) continue;
    EXPECT_EQ(f, "3/ET_");
    ++asked;
  }
  EXPECT_GE(asked, 2);
  EXPECT_LE(asked, 3);

  // A fault that came during the silence is read and recorded soon after the unit answers.
  equipment().transceiver(sim::UnitId::B).faults.set_fault(5, true);  // HPA
  equipment().transceiver(sim::UnitId::B).silent = false;
  run_for(25 * kSecond);
  EXPECT_EQ(p.link.no_comm[Unit::B], 0);
  ASSERT_EQ(p.screens.fault_log.records.size(), 1u);
  EXPECT_STREQ(p.screens.fault_log.records.front().equipment, "Unit B");
  EXPECT_EQ(text_at(29, 1, 18), "FAULT  UNIT B HPA ");
  EXPECT_EQ(text_at(4, 1, 80), typing) << "nothing of it shows in the typing window";
  EXPECT_EQ(text_at(2, 1, 80).find("TRX-4400"), std::string::npos) << "no header on the terminal page";
}

// A fault character that the line changed into another well-formed one: the restart bit
// set in the first fault character of one fault reply of Unit A.
OneGarbledByte one_garbled_fault() {
  return OneGarbledByte(sim::Setup::Redundant, [](const std::string& reply, uint8_t& byte) {
    if (reply != ">2/PACFS_") return false;
    byte ^= 1;
    return true;
  });
}

// On the status page: the garbled reply makes no record, rings no bell and puts nothing on
// the alarm line; Unit A's faults are asked for again at once, and that reply settles it.
TEST_F(FaultWatch, OneGarbledFaultCharacterMakesNoRecord) {
  OneGarbledByte line = one_garbled_fault();
  vp.attach_peer(&line);
  std::ofstream("zeltra.ini") << ini_text(true, 1, 0, 0);
  ASSERT_EQ(start_up(p), 0);
  run_for(20 * kSecond);
  const std::size_t mark = line.frames_received().size();
  line.armed = true;
  run_for(30 * kSecond);
  ASSERT_EQ(line.garbled, 1);
  EXPECT_TRUE(p.screens.fault_log.records.empty());
  EXPECT_EQ(vp.bells(), 0);
  EXPECT_EQ(text_at(29, 1, 80), std::string(80, ' '));
  EXPECT_STREQ(status_field(p, Unit::A, 14).value, "OK ");  // "RST = "
  std::vector<std::string> sent;
  for (std::size_t i = mark; i < line.frames_received().size(); ++i) sent.push_back(line.frames_received()[i]);
  const auto first = std::find(sent.begin(), sent.end(), "<2/PACFS_");
  ASSERT_NE(first, sent.end());
  ASSERT_NE(first + 1, sent.end());
  EXPECT_EQ(*(first + 1), "<2/PACFS_");
  // One re-read: the cycle goes on as before.
  if (first + 2 != sent.end()) {
    EXPECT_EQ(*(first + 2), "<3/PACOS_");
  }
}

// The line sets RST's bit (character 0, bit 1) of Unit A's fault reply and, in the re-read at
// once, RST's and DL's (bits 1 and 4): the same bit twice in a row, in two characters. Neither
// flag is taken; the next replies read them clear.
TEST_F(FaultWatch, TwoRepliesGarbledInTheSameFaultBitMakeNoRecord) {
  int garbled = 0;
  OneGarbledByte line(sim::Setup::Redundant, [&garbled](const std::string& reply, uint8_t& byte) {
    if (reply != ">2/PACFS_") return false;
    byte ^= garbled == 0 ? 1 : 5;
    ++garbled;
    return true;
  });
  start_on(line);
  const std::size_t mark = line.frames_received().size();
  line.armed = true;
  run_until(vp.elapsed_us() + 30 * kSecond, [&] {
    if (garbled == 1 && !line.armed) line.armed = true;
  });
  ASSERT_EQ(line.garbled, 2);
  // The second garbled reply answered the re-read.
  std::vector<std::string> sent(line.frames_received().begin() + static_cast<std::ptrdiff_t>(mark),
                                line.frames_received().end());
  const auto first = std::find(sent.begin(), sent.end(), "<2/PACFS_");
  ASSERT_NE(first, sent.end());
  ASSERT_NE(first + 1, sent.end());
  EXPECT_EQ(*(first + 1), "<2/PACFS_");
  EXPECT_TRUE(p.screens.fault_log.records.empty());
  EXPECT_EQ(vp.bells(), 0);
  EXPECT_EQ(text_at(29, 1, 80), std::string(80, ' '));
  EXPECT_STREQ(status_field(p, Unit::A, 14).value, "OK ");  // "RST = "
  EXPECT_STREQ(status_field(p, Unit::A, 16).value, "OK ");  // " DL = "
}

// A standing fault whose bit the line clears in one reply (HPA of Unit A, character 1): the
// flag stays "FLT" and on the alarm line, and no second record is made when the next reply
// reads the fault again.
TEST_F(FaultWatch, AStandingFaultReadClearOnceIsNotRecordedAgain) {
  OneGarbledByte line(sim::Setup::Redundant, [](const std::string& reply, uint8_t& byte) {
    if (reply.size() != 10 || reply.rfind(">2/PACFS_", 0) != 0) return false;
    byte ^= 4;
    return true;
  });
  vp.attach_peer(&line);
  std::ofstream("zeltra.ini") << ini_text(true, 1, 0, 0);
  ASSERT_EQ(start_up(p), 0);
  line.equipment().transceiver(sim::UnitId::A).faults.set_fault(5, true);  // HPA
  run_for(30 * kSecond);
  ASSERT_EQ(p.screens.fault_log.records.size(), 1u);
  line.armed = true;
  run_for(30 * kSecond);
  ASSERT_EQ(line.garbled, 1);
  EXPECT_EQ(p.screens.fault_log.records.size(), 1u);
  EXPECT_EQ(vp.bells(), 1);
  EXPECT_STREQ(status_field(p, Unit::A, 19).value, "FLT");
  EXPECT_EQ(text_at(29, 1, 18), "FAULT  UNIT A HPA ");
}

// A real fault that stands for one status-page cycle only (12 s) is recorded, stamped with
// the moment its first reply was read, and rings once.
TEST_F(FaultWatch, AFaultStandingForOneStatusCycleIsRecordedWhenFirstRead) {
  start(true);
  run_for(20 * kSecond);
  auto& faults = equipment().transceiver(sim::UnitId::A).faults;
  faults.set_fault(6, true);  // LNA
  const int64_t onset = vp.elapsed_us();
  const std::size_t mark = frames().size();
  int64_t first_read = -1;
  run_until(onset + 12 * kSecond, [&] {
    if (first_read < 0 && !p.link.command_outstanding && frames().size() > mark) {
      for (const std::string& f : frames(mark))
        if (f == "2/PACFS_") first_read = vp.elapsed_us();
    }
  });
  faults.set_fault(6, false);
  ASSERT_GE(first_read, 0);
  run_for(15 * kSecond);
  ASSERT_EQ(p.screens.fault_log.records.size(), 1u);
  const FaultRecord& r = p.screens.fault_log.records.front();
  EXPECT_STREQ(r.equipment, "Unit A");
  EXPECT_EQ(std::string(r.fault_text).substr(0, 3), "LNA");
  EXPECT_EQ(seconds_of(r.time), seconds_of_day(first_read)) << r.time;
  EXPECT_EQ(vp.bells(), 1);
  EXPECT_STREQ(status_field(p, Unit::A, 20).value, "OK*");
}

}  // namespace
}  // namespace zeltra::integration
