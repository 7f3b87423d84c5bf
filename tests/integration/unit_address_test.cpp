// A start-up address that is no unit address: no frame goes out with a text that is not a
// decimal address; the units it would have reached are shown as not reachable.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "program_fixture.h"

namespace zeltra::integration {
namespace {

// "<digits>/<MNEMONIC>": a frame to a decimal address.
bool addressed(const std::string& frame) {
  const std::size_t slash = frame.find('/');
  if (slash == 0 || slash == std::string::npos || slash > 3) return false;
  for (std::size_t i = 0; i < slash; ++i) {
    if (frame[i] < '0' || frame[i] > '9') return false;
  }
  return frame.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_", slash + 1) == std::string::npos;
}

struct AddressCase {
  const char* name;
  int user_addr;
  bool redundant;
};
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class UnitAddress : public ProgramOnTheLine, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(UnitAddress, NoFrameGoesOutWithoutADecimalAddress) {
  start(GetParam().redundant, GetParam().user_addr, 0, 0);
  // The schedule goes on through the time-outs, as for units that do not answer.
  int attempts = 0;
  bool outstanding = false;
  std::set<int> codes;
  run_until(vp.elapsed_us() + 40 * kSecond, [&] {
    if (p.link.command_outstanding && !outstanding) ++attempts;
    outstanding = p.link.command_outstanding;
    codes.insert(p.link.last_command_code);
  });
  EXPECT_GE(attempts, 6);
  // Every unit of the set-up is tried (the identification polls: 1 switch, 5 and 9 A and B).
  EXPECT_EQ(codes.size(), GetParam().redundant ? 3u : 2u);
  for (const std::string& f : frames()) EXPECT_TRUE(addressed(f)) << f;
  for (int col : GetParam().redundant ? std::vector<int>{7, 37, 63} : std::vector<int>{37}) {
    EXPECT_EQ(text_at(2, col, 16), "No Communication") << "column " << col;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, UnitAddress,
    ::testing::Values(
        // past 16 bits: the address fields keep their placeholders
        AddressCase{"past_sixteen_bits", 99999, true},
        AddressCase{"too_long_for_the_field", 1000, true},
        // the switch at 254 (nobody there), and no address left for Unit A and Unit B
        AddressCase{"no_room_for_the_transceivers", 254, true},
        AddressCase{"single_past_sixteen_bits", 40000, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zeltra::integration
