// The traffic log of the whole program over a fault cycle: every frame the equipment got
// and every reply it sent, in order, stamped with the clock to the millisecond.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "platform/keys.h"
#include "platform/traffic_log.h"
#include "platform/traffic_text.h"
#include "program_fixture.h"

namespace zeltra::integration {
namespace {

class TrafficLogOfTheProgram : public ProgramOnTheLine {};

struct LogLine {
  int64_t ms_of_day;
  std::string direction;
  std::string text;
};

// "2026-12-23 10:00:15.000 tx <1/ET_\r" and the like.
std::vector<LogLine> parse(const std::string& log) {
  std::vector<LogLine> out;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0, end = 0;
    const bool ok = std::sscanf(line.c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%3d %n", &y, &mo, &d, &h,
                                &mi, &sec, &ms, &end) == 7 &&
                    end == 24 && line[4] == '-' && line[19] == '.';
    EXPECT_TRUE(ok) << line;
    if (!ok) continue;
    EXPECT_EQ(line.substr(0, 10), "2026-12-23");
    const std::size_t gap = line.find(' ', 24);
    if (gap == std::string::npos) {
      ADD_FAILURE() << line;
      continue;
    }
    out.push_back({((h * 60LL + mi) * 60 + sec) * 1000 + ms, line.substr(24, gap - 24),
                   line.substr(gap + 1)});
  }
  return out;
}

TEST_F(TrafficLogOfTheProgram, FaultCycleShowsEveryFrameAndReplyInOrder) {
  TrafficLog* log = vp.log_traffic("traffic.log", TrafficLog::kRotateBytes);
  ASSERT_NE(log, nullptr);
  start(true);
  run_for(10 * kSecond);
  auto& faults = equipment().transceiver(sim::UnitId::A).faults;
  faults.set_fault(5, true);  // HPA
  run_for(20 * kSecond);
  ASSERT_EQ(text_at(12, 49, 3), "FLT");
  faults.set_fault(5, false);
  run_for(10 * kSecond);
  ASSERT_EQ(text_at(12, 49, 3), "OK*");
  log->flush();

  const std::vector<LogLine> lines = parse(read_file("traffic.log"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().direction, "--");
  EXPECT_EQ(lines.front().text, "open COM1: 9600 7E2, driver latency");
  // After the 15-second answer window of a clock that starts at 10:00.
  EXPECT_EQ(lines.front().ms_of_day, (10 * 3600 + 15) * 1000);

  std::vector<std::string> sent, received;
  int64_t last_ms = 0, frame_ms = 0;
  for (const LogLine& l : lines) {
    EXPECT_GE(l.ms_of_day, last_ms) << l.text;
    last_ms = l.ms_of_day;
    if (l.direction == "tx") {
      sent.push_back(l.text);
      frame_ms = l.ms_of_day;
    } else if (l.direction == "rx") {
      received.push_back(l.text);
      // The equipment answers 20 ms after the frame's end at the earliest.
      EXPECT_GE(l.ms_of_day - frame_ms, 20) << l.text;
    } else if (l.direction != "--") {
      ADD_FAILURE() << "nothing but frames and whole replies on a clean line: " << l.direction
                    << " " << l.text;
    }
  }
  std::vector<std::string> frames_in, replies_out;
  for (const std::string& f : peer().frames_received()) frames_in.push_back(escaped(f + "\r"));
  for (const std::string& r : peer().replies_sent()) replies_out.push_back(escaped(r));
  EXPECT_EQ(sent, frames_in);
  // A reply still on the line when the run stopped is not in the log yet.
  ASSERT_LE(replies_out.size() - received.size(), 1u);
  replies_out.resize(received.size());
  EXPECT_EQ(received, replies_out);

  // The fault is in the log: Unit A's fault reply changed while the fault was on.
  std::set<std::string> fault_replies;
  for (const std::string& r : received) {
    if (r.rfind(">2/PACFS_", 0) == 0) fault_replies.insert(r);
  }
  EXPECT_EQ(fault_replies.size(), 2u);
}

// On the terminal page and on the comm/util page with a Parity field selected the program
// sets the line again whenever bytes arrive; the settings stay the same, so the log shows
// whole replies and no line changes.
TEST_F(TrafficLogOfTheProgram, LineSetAgainUnchangedKeepsRepliesWhole) {
  TrafficLog* log = vp.log_traffic("traffic.log", TrafficLog::kRotateBytes);
  ASSERT_NE(log, nullptr);
  start(true, 1, 0, 1);
  equipment().switch_unit().port.parity = Parity::Odd;
  run_for(10 * kSecond);
  vp.key_at(vp.elapsed_us(), keys::kF3);
  vp.key_at(vp.elapsed_us(), keys::kDown);
  vp.key_at(vp.elapsed_us(), keys::kDown);
  run_for(15 * kSecond);
  ASSERT_EQ(p.screens.sel_entry, 2);
  vp.key_at(vp.elapsed_us(), keys::kF4);
  vp.type_at(vp.elapsed_us() + kSecond, "<2/PACOS_\r");
  run_for(3 * kSecond);
  ASSERT_EQ(text_at(4, 5, 9), ">2/PACOS_");
  log->flush();

  int replies = 0;
  std::vector<std::string> events;
  for (const LogLine& l : parse(read_file("traffic.log"))) {
    if (l.direction == "rx") ++replies;
    if (l.direction == "--") events.push_back(l.text);
    EXPECT_TRUE(l.direction == "tx" || l.direction == "rx" || l.direction == "--")
        << l.direction << " " << l.text;
  }
  EXPECT_GT(replies, 20);
  // The opening at the default settings and the start-up's odd parity.
  EXPECT_EQ(events, (std::vector<std::string>{"open COM1: 9600 7E2, driver latency", "line 9600 7O2"}));
}

}  // namespace
}  // namespace zeltra::integration
