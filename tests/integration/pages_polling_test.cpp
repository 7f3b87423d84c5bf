// The pre-select and comm/util pages polling the equipment model: every value at its place
// and colour in both set-ups, and a change in the model shown after its next poll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "screens/colours.h"
#include "program_fixture.h"

namespace zeltra::integration {
namespace {

constexpr int kText = kStandardColours.text_colour, kSelect = kStandardColours.select_colour, kDim = kStandardColours.dim_colour;

struct Expected {
  int row;
  int col;
  const char* text;
  int colour;
};

// The model's default pre-selects (1 programmed, 2 empty, 3 programmed) in the column of
// the transceiver whose UCF column is `col` (35 Unit A, 61 Unit B).
std::vector<Expected> preselect_column(int col) {
  const int att = col + 14, prog = col + 5;
  return {
      {6, prog, "NO  ", kSelect},     {13, prog, "NO  ", kSelect},    {20, prog, "NO  ", kSelect},
      {8, col, "6175.0 ", kText},     {9, col, "3950.0 ", kText},     {8, att, "12.5", kText},
      {9, att, "3.0 ", kText},        {15, col, "       ", kText},    {16, col, "       ", kText},
      {15, att, "    ", kText},       {16, att, "    ", kText},       {22, col, "6200.0 ", kText},
      {23, col, "3975.0 ", kText},    {22, att, "10.0", kText},       {23, att, "0   ", kText},
  };
}

// The model's default comm/util settings of a transceiver at `address`, in the column whose
// values start at `col` (44 Unit A, 71 Unit B).
std::vector<Expected> transceiver_comm_column(int col, const char* address) {
  const int util = col - 1;
  return {
      {6, col, address, kSelect},      {7, col, "9600 ", kSelect},     {8, col, "EV   ", kSelect},
      {10, col + 2, "NO ", kSelect},   {15, util, "EN   ", kSelect},   {17, util, "0    ", kSelect},
      {18, util, "DEP  ", kSelect},    {19, util, "OFF  ", kSelect},   {20, util, "OFF  ", kSelect},
      {21, util, "NO ", kSelect},      {23, util, "OFF  ", kSelect},
  };
}

const Expected kSwitchComm[] = {
    {6, 18, "1    ", kSelect},  {7, 18, "9600 ", kSelect}, {8, 18, "EV   ", kSelect},
    {10, 20, "NO ", kSelect},   {15, 17, "EN   ", kSelect},
};

class PagesPolling : public ProgramOnTheLine {
 protected:
  void expect_cells(const std::vector<Expected>& cells, const char* where) {
    for (const Expected& e : cells) {
      const std::string want = e.text;
      EXPECT_EQ(text_at(e.row, e.col, want.size()), want) << where << " " << e.row << "," << e.col;
      EXPECT_EQ(colour_at(e.row, e.col), e.colour) << where << " " << e.row << "," << e.col;
    }
  }

  // Starts, lets the status page settle and goes to page `key`.
  void start_on(bool redundant, int key) {
    start(redundant);
    run_for(10 * kSecond);
    vp.key_at(vp.elapsed_us(), key);
    run_for(15 * kSecond);
  }

  // Runs until the equipment has received `frame` and the program has dealt with its reply
  // (the next frame has gone out): the poll after a change in the model.
  void run_until_polled(const std::string& frame) {
    const std::size_t mark = frames().size();
    bool seen = false;
    run_until(vp.elapsed_us() + 30 * kSecond, [&] {
      const auto f = frames(mark);
      for (std::size_t i = 0; i < f.size(); ++i)
        if (f[i] == frame) {
          seen = true;
          return i + 1 < f.size();
        }
      return false;
    });
    ASSERT_TRUE(seen) << "no " << frame;
  }
};

TEST_F(PagesPolling, RedundantPreselectPageShowsBothTransceivers) {
  start_on(true, keys::kF2);
  ASSERT_EQ(p.screens.current_screen, Screen::Preselect);
  expect_cells(preselect_column(35), "Unit A");
  expect_cells(preselect_column(61), "Unit B");
  // The switch unit's panel stays empty; the headers name the units.
  EXPECT_EQ(text_at(8, 5, 20), std::string(20, ' '));
  EXPECT_EQ(text_at(2, 29, 23), "UNIT A: TRX-4400 SW_2.0");
  EXPECT_EQ(text_at(2, 55, 23), "UNIT B: TRX-4400 SW_2.0");
}

TEST_F(PagesPolling, SinglePreselectPageShowsTheTransceiverOnly) {
  start_on(false, keys::kF2);
  expect_cells(preselect_column(35), "Unit A");
  EXPECT_EQ(text_at(8, 55, 24), std::string(24, ' '));
  EXPECT_EQ(text_at(12, 59, 16), "TRX-4400, UNIT B");
  for (const std::string& f : frames()) EXPECT_EQ(f.rfind("1/", 0), 0u) << f;
}

TEST_F(PagesPolling, RedundantCommPageShowsAllThreeUnits) {
  start_on(true, keys::kF3);
  ASSERT_EQ(p.screens.current_screen, Screen::CommUtil);
  expect_cells({std::begin(kSwitchComm), std::end(kSwitchComm)}, "switch");
  expect_cells(transceiver_comm_column(44, "2    "), "Unit A");
  expect_cells(transceiver_comm_column(71, "3    "), "Unit B");
  for (Unit u : kUnits) EXPECT_EQ(p.link.unit_locked[u], 0) << u;
}

TEST_F(PagesPolling, SingleCommPageOnOldSoftwareShowsUnavailableSettingsDim) {
  start(false);
  equipment().transceiver(sim::UnitId::A).software = "TRX-4400 SW_1.6";
  run_for(10 * kSecond);
  vp.key_at(vp.elapsed_us(), keys::kF3);
  run_for(15 * kSecond);
  auto cells = transceiver_comm_column(44, "1    ");
  for (Expected& e : cells)
    if (e.row >= 18 && e.row <= 20) e = {e.row, e.col, "N/A  ", kDim};
  expect_cells(cells, "Unit A");
  EXPECT_EQ(text_at(6, 18, 5), "     ");  // no switch unit
  EXPECT_EQ(text_at(13, 8, 14), "CONTROLLER NOT");
}

TEST_F(PagesPolling, PreselectChangedInTheModelShowsAfterItsNextPoll) {
  start_on(true, keys::kF2);
  sim::Transceiver& b = equipment().transceiver(sim::UnitId::B);
  b.preselects[1] = {true, 63000, 40000, 15, 205};
  b.preselects[0] = {};
  run_until_polled("3/SEL_");
  expect_cells({{8, 61, "       ", kText},
                {15, 61, "6300.0 ", kText},
                {16, 61, "4000.0 ", kText},
                {15, 75, "1.5 ", kText},
                {16, 75, "20.5", kText}},
               "Unit B");
  expect_cells(preselect_column(35), "Unit A unchanged");
}

TEST_F(PagesPolling, CommSettingChangedInTheModelShowsAfterItsNextPoll) {
  start_on(true, keys::kF3);
  sim::Transceiver& a = equipment().transceiver(sim::UnitId::A);
  a.rfj = 200;
  run_until_polled("2/RFJ_");
  EXPECT_EQ(text_at(17, 43, 5), "200  ");

  a.locked = true;
  run_until_polled("2/LM_");
  EXPECT_EQ(text_at(15, 43, 5), "LK   ");
  EXPECT_EQ(p.link.unit_locked[Unit::A], 1);

  // A transceiver's port settings are only stored in the redundant set-up: the line stays.
  sim::Transceiver& b = equipment().transceiver(sim::UnitId::B);
  b.port.baud = 4800;
  b.port.parity = Parity::None;
  run_until_polled("3/PS_");
  EXPECT_EQ(text_at(7, 71, 5), "4800 ");
  EXPECT_EQ(text_at(8, 71, 5), "NO   ");

  equipment().switch_unit().locked = true;
  run_until_polled("1/LM_");
  EXPECT_EQ(text_at(15, 17, 5), "LK   ");
  EXPECT_EQ(p.link.unit_locked[Unit::Switch], 1);
}

}  // namespace
}  // namespace zeltra
