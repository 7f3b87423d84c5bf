// The program polling the equipment model: values on the status page, poll order, faults,
// silent units and duplicate addresses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "platform/keys.h"
#include "screens/colours.h"
#include "program_fixture.h"

namespace zeltra::integration {
namespace {

// Runs the whole program against the equipment model and compares what comes out: text and colour
// of screen cells, frames on the line, link state and the fault log. Most tests call start, let
// time pass with run_for so that the polls can reach the page, and then read cells. Tests that
// change the model midway take frames().size() as a mark, so that earlier traffic cannot satisfy
// or spoil a later check. The frequency step test builds a platform, program and peer of its own
// for each case.
constexpr int kText = kStandardColours.text_colour, kSelect = kStandardColours.select_colour, kAlarm = kStandardColours.alarm_colour, kDim = kStandardColours.dim_colour;

// The length of text sets how many cells are compared, so trailing blanks count; colour is checked
// on the first cell alone.
struct Expected {
  int row;
  int col;
  const char* text;
  int colour;
};

// The model's default state as the decoders show it.
const Expected kSwitchColumn[] = {
    {7, 10, "A", kSelect},        {8, 10, "AUTO", kSelect},    {9, 10, "A", kSelect},
    {10, 10, "AUTO", kSelect},    {11, 10, "2", kSelect},      {12, 10, "3", kSelect},
    {17, 10, "12.0 V", kText},    {18, 10, "12.0 V", kText},   {19, 10, "4.9 V", kText},
    {20, 10, "31.9 V", kText},
};

// Both transceivers use the same rows and differ in their columns alone: 35 and 49 for Unit A, 61
// and 75 for Unit B. The values must match the model's defaults, so a changed default has to be
// changed here too.
std::vector<Expected> transceiver_column(int value_col, int fault_col) {
  std::vector<Expected> e = {
      {7, value_col, "6175.0", kSelect}, {8, value_col, "ON ", kSelect},
      {9, value_col, "12.5", kSelect},   {10, value_col, "3950.0", kSelect},
      {11, value_col, "3.0 ", kSelect},  {12, value_col, "1   ", kSelect},
      {17, value_col, "35 C", kText},    {18, value_col, "33 C", kText},
      {19, value_col, "48 C", kText},    {20, value_col, "11.0 V", kText},
      {21, value_col, "11.2 V", kText},  {22, value_col, "15.0 V", kText},
      {23, value_col, "15.2 V", kText},  {24, value_col, "11.5 V", kText},
  };
  // Fifteen fault flags fill rows 7 to 21, beside the values and not below them.
  for (int row = 7; row <= 21; ++row) e.push_back({row, fault_col, "OK ", kText});
  return e;
}

// "HH:MM:SS"
bool is_clock_time(const std::string& t) {
  // The length test comes first, so the indexes used here and in the loop stay within the string.
  if (t.size() != 8 || t[2] != ':' || t[5] != ':') return false;
  for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u})
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
  return true;
}

class StatusPolling : public ProgramOnTheLine {
 protected:
  void expect_cells(const std::vector<Expected>& cells) {
    for (const Expected& e : cells) {
      const std::string want = e.text;
      EXPECT_EQ(text_at(e.row, e.col, want.size()), want) << e.row << "," << e.col;
      EXPECT_EQ(colour_at(e.row, e.col), e.colour) << e.row << "," << e.col << " " << want;
    }
  }
  // Index of the first frame at or after `from` that equals `frame`.
  std::size_t find_frame(const std::string& frame, std::size_t from) {
    // Takes the full list, so the result is an absolute index that can be compared with an earlier
    // frames().size(). If nothing matches, the result is the list's size, which callers must test
    // before indexing.
    const auto f = frames();
    for (std::size_t i = from; i < f.size(); ++i)
      if (f[i] == frame) return i;
    return f.size();
  }
};

TEST_F(StatusPolling, RedundantStartShowsEveryValueOfEveryUnit) {
  start(true);
  run_for(30 * kSecond);
  // The blanks at the end prove that the header is clear to its full 17 columns.
  EXPECT_EQ(text_at(2, 7, 17), "SWU-880 SW_1.4   ");
  EXPECT_EQ(text_at(2, 37, 17), "TRX-4400 SW_2.0  ");
  EXPECT_EQ(text_at(2, 63, 17), "TRX-4400 SW_2.0  ");
  std::vector<Expected> cells(std::begin(kSwitchColumn), std::end(kSwitchColumn));
  for (int row = 7; row <= 16; ++row) cells.push_back({row, 23, "OK ", kText});
  const auto a = transceiver_column(35, 49);
  const auto b = transceiver_column(61, 75);
  cells.insert(cells.end(), a.begin(), a.end());
  cells.insert(cells.end(), b.begin(), b.end());
  expect_cells(cells);
  for (Unit u : kUnits) EXPECT_EQ(p.link.no_comm[u], 0) << u;
}

TEST_F(StatusPolling, SingleStartShowsUnitAOnly) {
  start(false);
  run_for(30 * kSecond);
  EXPECT_EQ(text_at(2, 37, 17), "TRX-4400 SW_2.0  ");
  expect_cells(transceiver_column(35, 49));
  EXPECT_EQ(text_at(7, 10, 4), "    ");  // nothing of the switch column
  // rfind with position 0 is a prefix test: in the single set-up each frame must go to address 1,
  // which is the switch's address in the redundant one.
  for (const std::string& f : frames()) EXPECT_EQ(f.rfind("1/", 0), 0u) << f;
}

TEST_F(StatusPolling, PollOrderFromStartAndInSteadyState) {
  start(true);
  run_for(40 * kSecond);
  // The first round has 15 frames, with LM_ for each unit and PGM_ for the transceivers. The
  // second has 9, three for each unit, because those two are not repeated. The last entry shows
  // the third round starting at the switch again.
  const std::vector<std::string> first = {
      "1/ET_",    "1/PACOS_", "1/PACMS_", "1/LM_",  "1/PACFS_", "2/PACOS_", "2/PACMS_",
      "2/LM_",    "2/PGM_",   "2/PACFS_", "3/PACOS_", "3/PACMS_", "3/LM_",  "3/PGM_",
      "3/PACFS_", "1/PACOS_", "1/PACMS_", "1/PACFS_", "2/PACOS_", "2/PACMS_", "2/PACFS_",
      "3/PACOS_", "3/PACMS_", "3/PACFS_", "1/PACOS_"};
  const auto f = frames();
  // Must stop the test here, as the range built below would otherwise run past the end of f.
  ASSERT_GE(f.size(), first.size());
  EXPECT_EQ(std::vector<std::string>(f.begin(), f.begin() + static_cast<long>(first.size())), first);
}

TEST_F(StatusPolling, FaultShowsFltLogsOnceThenOkStarAndAfterF6Ok) {
  start(true);
  run_for(20 * kSecond);
  // Fault indexes count from 0 and the flags start at row 7, so index 5 appears at row 7 + 5 = 12.
  equipment().transceiver(sim::UnitId::A).faults.set_fault(5, true);  // HPA
  run_for(40 * kSecond);
  EXPECT_EQ(text_at(12, 49, 3), "FLT");
  EXPECT_EQ(colour_at(12, 49), kAlarm);
  const std::string log = read_file("zeltra.flt");
  // One record is 58 characters: 8 of date, a tab, 8 of time and 41 for the rest with its newline.
  // The exact size rules out a second record and keeps the substr calls in range.
  ASSERT_EQ(log.size(), 58u) << log;
  EXPECT_EQ(log.substr(0, 9), "12/23/26\t");
  EXPECT_TRUE(is_clock_time(log.substr(9, 8))) << log;
  EXPECT_EQ(log.substr(17), "\tUnit A\tHPA:  High Power Amplifier fault\n");
  ASSERT_EQ(p.screens.fault_log.records.size(), 1u);
  // The alarm line says so below the page, and the record rang the bell once.
  EXPECT_EQ(text_at(29, 1, 20), "FAULT  UNIT A HPA   ");
  EXPECT_EQ(colour_at(29, 1), kAlarm);
  EXPECT_EQ(vp.bells(), 1);

  equipment().transceiver(sim::UnitId::A).faults.set_fault(5, false);
  run_for(15 * kSecond);
  EXPECT_EQ(text_at(12, 49, 3), "OK*");
  EXPECT_EQ(colour_at(12, 49), kText);
  EXPECT_EQ(text_at(29, 1, 80), std::string(80, ' '));  // latched, but no longer standing

  // F6: the fault marks go and the re-read asks switch, Unit B, Unit A at once.
  const std::size_t before = frames().size();
  // The key comes after the frame count was taken, so the search below cannot find a fault poll
  // from before F6.
  vp.key_at(vp.elapsed_us() + kSecond / 10, keys::kF6);
  run_for(3 * kSecond);
  EXPECT_EQ(text_at(12, 49, 3), "OK ");
  const std::size_t at = find_frame("1/PACFS_", before);
  const auto f = frames();
  // Also catches a search that found nothing, since at then equals f.size().
  ASSERT_LT(at + 2, f.size());
  EXPECT_EQ(f[at + 1], "3/PACFS_");
  EXPECT_EQ(f[at + 2], "2/PACFS_");
  // Reading the faults again after F6 adds no record and removes none.
  EXPECT_EQ(p.screens.fault_log.records.size(), 1u);
}

TEST_F(StatusPolling, NotAvailableWinsAndLogsNothing) {
  start(true);
  run_for(20 * kSecond);
  auto& faults = equipment().transceiver(sim::UnitId::B).faults;
  // Both marks are set on the same item, so the page has to choose between them.
  faults.set_na(5, true);
  faults.set_fault(5, true);
  run_for(40 * kSecond);
  EXPECT_EQ(text_at(12, 75, 3), "N/A");
  EXPECT_EQ(colour_at(12, 75), kDim);
  EXPECT_TRUE(p.screens.fault_log.records.empty());
}

TEST_F(StatusPolling, SilentUnitIsMarkedAndTheScheduleMovesOn) {
  start(true);
  run_for(30 * kSecond);
  equipment().transceiver(sim::UnitId::B).silent = true;
  run_for(30 * kSecond);
  EXPECT_EQ(text_at(2, 63, 17), "No Communication ");
  EXPECT_EQ(colour_at(2, 63), kAlarm);
  EXPECT_EQ(p.link.no_comm[Unit::B], 1);
  // The other units are still polled after each time-out of Unit B.
  const std::size_t mark = frames().size();
  // The mark was taken once Unit B was already flagged, so its ordinary polls from before that are
  // not in this list.
  run_for(30 * kSecond);
  const auto f = frames(mark);
  EXPECT_NE(std::find(f.begin(), f.end(), "1/PACOS_"), f.end());
  EXPECT_NE(std::find(f.begin(), f.end(), "2/PACOS_"), f.end());
  // Unit B is asked for its identification only.
  for (const std::string& frame : f)
    if (frame.rfind("3/", 0) == 0) {
      EXPECT_EQ(frame, "3/ET_");
    }

  equipment().transceiver(sim::UnitId::B).silent = false;
  run_for(30 * kSecond);
  EXPECT_EQ(text_at(2, 63, 17), "TRX-4400 SW_2.0  ");
  EXPECT_EQ(p.link.no_comm[Unit::B], 0);
}

TEST_F(StatusPolling, DuplicateAddressIsShownAndNotPolled) {
  start(true);
  run_for(30 * kSecond);
  equipment().transceiver(sim::UnitId::B).address = 2;  // the same as Unit A
  run_for(30 * kSecond);
  EXPECT_EQ(text_at(2, 63, 17), "Duplicate Address");
  EXPECT_EQ(colour_at(2, 63), kAlarm);
  // Counting starts after the duplicate is shown; the frames that led to its discovery do not
  // matter.
  const std::size_t mark = frames().size();
  run_for(30 * kSecond);
  // Both transceivers now have the text "2": neither is polled.
  for (const std::string& frame : frames(mark)) EXPECT_EQ(frame.rfind("1/", 0), 0u) << frame;
  equipment().transceiver(sim::UnitId::B).address = 3;
  run_for(40 * kSecond);
  EXPECT_EQ(text_at(2, 63, 17), "TRX-4400 SW_2.0  ");
}

// The same frequency must be shown whichever step the software uses, so the test also looks at the
// raw count in the replies to prove that the two steps really differ.
TEST_F(StatusPolling, FrequencyStepFollowsTheSoftware) {
  struct Case {
    const char* software;
    bool step_one;  // 1 MHz a count
  } cases[] = {{"TRX-4400 SW_2.0", true},
               {"TRX-4400 SW_1.6", false},
               // a suffix or a trailing blank is the unit's own: it is polled all the same
               {"TRX-4400 SW_2.0 REV B", true},
               {"TRX-4400 SW_1.6 ", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.software);
    // A fresh set for each case lets the model have its identification before the program starts.
    VirtualPlatform v;
    Program q(v);
    EquipmentLinePeer line(sim::Setup::Single);
    line.equipment().transceiver(sim::UnitId::A).software = c.software;
    line.equipment().transceiver(sim::UnitId::A).ucf_tenths = 61750;
    v.attach_peer(&line);
    // The stream is a temporary, closed at the end of this statement, so the settings are on disk
    // before start_up runs.
    std::ofstream("zeltra.ini") << "redundant_flag = 0\nuser_addr = 1\ncom_port = 0\nuser_br = "
                                   "0\nuser_ps = 0\ndisplay_type = 0\n";
    ASSERT_EQ(start_up(q), 0);
    while (v.elapsed_us() < 60 * kSecond) {
      // A pass that did some work is followed at once by the next; an Idle one gives up time
      // through v.idle.
      if (main_loop_pass(q) == PassResult::Idle) v.idle(next_half_second_us(q));
    }
    std::string shown;
    for (int col = 35; col < 41; ++col) shown += static_cast<char>(v.console().cell(7, col).ch);
    EXPECT_EQ(shown, "6175.0");
    std::string header;
    for (int col = 37; col < 54; ++col) header += static_cast<char>(v.console().cell(2, col).ch);
    // Padding and cutting give the 17 columns of the header: the 15 characters of "TRX-4400
    // SW_2.0" get two blanks, while the "REV B" suffix is cut after its R.
    EXPECT_EQ(header, (std::string(c.software) + "    ").substr(0, 17));
    // The count on the line differs: 6175 steps of 1 MHz or 2470 of 2.5 MHz.
    const auto& replies = line.replies_sent();
    // Hexadecimal: 181F is 6175, and 09A6 is 2470, which times 2.5 is 6175 again.
    const std::string count = c.step_one ? "181F" : "09A6";
    EXPECT_NE(std::find_if(replies.begin(), replies.end(),
                           [&](const std::string& r) {
                             return r.find("PACOS_" + count) != std::string::npos;
                           }),
              replies.end());
    // The peer is destroyed before the program and the platform, being declared after them, so it
    // is detached first and no pointer to it is left behind.
    v.attach_peer(nullptr);
  }
}

// A unit whose software changed is shown with its new identification after F6 (the reply is
// asked for again until two agree), and polled on all along.
TEST_F(StatusPolling, AChangedIdentificationIsShownAfterF6) {
  // The first identification must be on the page before the model's is changed, or the later check
  // would not prove a change.
  start(true);
  run_for(30 * kSecond);
  ASSERT_EQ(text_at(2, 37, 15), "TRX-4400 SW_2.0");
  equipment().transceiver(sim::UnitId::A).software = "TRX-4400 SW_2.1 B";
  const std::size_t mark = frames().size();
  vp.key_at(vp.elapsed_us() + kSecond, keys::kF6);
  run_for(30 * kSecond);
  EXPECT_EQ(text_at(2, 37, 17), "TRX-4400 SW_2.1 B");
  EXPECT_EQ(p.link.no_comm[Unit::A], 0);
  // An index short of the list's size means that Unit A's values were polled after the mark.
  EXPECT_NE(find_frame("2/PACOS_", mark), frames().size());
}

}  // namespace
}  // namespace zeltra::integration
