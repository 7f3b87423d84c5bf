#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace zeltra {

// The PC's parity choice (user_ps), as the equipment's PS code gives it. Each has a number
// (the enumerator's: the settings file's user_ps, the place in the terminal page's list);
// parity_number and parity_of_number are the conversions.
enum class ParityIndex : uint8_t {
  Even7 = 0,  // even parity, 7 data bits
  Odd7 = 1,   // odd parity, 7 data bits
  None8 = 2,  // no parity, 8 data bits
};
constexpr std::size_t kParityCount = 3;
constexpr std::array<ParityIndex, kParityCount> kParities{ParityIndex::Even7, ParityIndex::Odd7,
                                                          ParityIndex::None8};

constexpr int parity_number(ParityIndex parity) { return static_cast<int>(parity); }
// The parity of a number; none for a number outside 0-2.
constexpr std::optional<ParityIndex> parity_of_number(int number) {
  if (number < 0 || number >= static_cast<int>(kParityCount)) return std::nullopt;
  return static_cast<ParityIndex>(number);
}
// The parity `steps` places after `parity` in the order even, odd, none, round again after
// none (a negative count goes back).
constexpr ParityIndex cycled_parity(ParityIndex parity, int steps) {
  constexpr int n = static_cast<int>(kParityCount);
  return kParities[static_cast<std::size_t>(((parity_number(parity) + steps) % n + n) % n)];
}

}  // namespace zeltra
