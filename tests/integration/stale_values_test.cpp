// A unit marked "No Communication" shows its last values dim, as stale, on every page of
// fields; the reply that ends the mark draws them normally again at once.
#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"
#include "program_fixture.h"
#include "screens/colours.h"

namespace zeltra::integration {
namespace {

constexpr int kText = kStandardColours.text_colour, kSelect = kStandardColours.select_colour,
              kDim = kStandardColours.dim_colour;

struct Cell {
  int row, col;
  int colour;  // while the unit answers
};

struct StaleCase {
  const char* name;
  bool redundant;
  sim::UnitId unit;
  int page_key;  // 0: the status page
  std::vector<Cell> cells;
};

void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }

class StaleValues : public ProgramOnTheLine, public ::testing::WithParamInterface<StaleCase> {
 protected:
  void expect_colours(const std::vector<Cell>& cells, bool stale, const char* when) {
    for (const Cell& c : cells) {
      EXPECT_EQ(colour_at(c.row, c.col), stale ? kDim : c.colour)
          << when << " at " << c.row << "," << c.col << " '" << text_at(c.row, c.col, 7) << "'";
    }
  }
};

TEST_P(StaleValues, AreDimWhileTheUnitIsSilentAndNormalFromItsFirstAnswer) {
  const StaleCase& c = GetParam();
  start(c.redundant);
  run_for(20 * kSecond);
  if (c.page_key != 0) {
    vp.key_at(vp.elapsed_us() + kSecond / 10, c.page_key);
    run_for(15 * kSecond);
  }
  expect_colours(c.cells, false, "answering");
  auto& unit = c.unit == sim::UnitId::Switch ? equipment().switch_unit().silent
                                              : equipment().transceiver(c.unit).silent;
  unit = true;
  run_for(15 * kSecond);
  expect_colours(c.cells, true, "silent");

  unit = false;
  // The reply that ends the mark: no pass later may show the values dim any more.
  const Unit unit_of_model = unit_no(static_cast<int>(c.unit));
  run_until(vp.elapsed_us() + 30 * kSecond, [&] { return p.link.no_comm[unit_of_model] == 0; });
  ASSERT_EQ(p.link.no_comm[unit_of_model], 0);
  expect_colours(c.cells, false, "answering again");
}

// Status page: an operating value (select colour), a monitor value, a fault flag.
// Comm/util page: the address and a utility value. Pre-select page: a PROG/CLR and a UCF.
INSTANTIATE_TEST_SUITE_P(
    Pages, StaleValues,
    ::testing::Values(
        StaleCase{"status_unit_b", true, sim::UnitId::B, 0, {{7, 61, kSelect}, {17, 61, kText}, {12, 75, kText}}},
        StaleCase{"status_switch", true, sim::UnitId::Switch, 0, {{7, 10, kSelect}, {7, 23, kText}}},
        StaleCase{"status_single", false, sim::UnitId::A, 0, {{7, 35, kSelect}, {14, 49, kText}}},
        StaleCase{"comm_unit_a", true, sim::UnitId::A, keys::kF3, {{6, 44, kSelect}, {23, 43, kSelect}}},
        StaleCase{"comm_single", false, sim::UnitId::A, keys::kF3, {{6, 44, kSelect}, {17, 43, kSelect}}},
        StaleCase{"preselect_unit_b", true, sim::UnitId::B, keys::kF2, {{6, 66, kSelect}, {8, 61, kText}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zeltra::integration
