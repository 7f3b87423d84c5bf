/*
 * Converts line settings between their index, their text and, for baud rates, their number. The
 * lookups by text search the same tables that the lookups by index read, so the two directions
 * agree.
 */
#include "state/line_texts.h"

namespace zeltra {

namespace {

// Both baud tables must keep the same order, which is not by speed: index 6 is 19200, after 300 at
// 5.
constexpr const char* kBaudTexts[] = {"9600", "4800", "2400", "1200", "600", "300", "19200"};
constexpr long kBaudRates[] = {9600, 4800, 2400, 1200, 600, 300, 19200};
constexpr const char* kParityTexts[kParityCount] = {"EV", "OD", "NO"};

}  // namespace

const char* baud_text_of(int index) {
  return index >= 0 && index <= 6 ? kBaudTexts[index] : nullptr;
}

long baud_rate_of(int index) { return index >= 0 && index <= 6 ? kBaudRates[index] : 0; }

const char* parity_text_of(ParityIndex parity) {
  return kParityTexts[static_cast<std::size_t>(parity_number(parity))];
}

int baud_index_of(std::string_view text) {
  for (int i = 0; i <= 6; ++i)
    if (text == kBaudTexts[i]) return i;
  return -1;
}

std::optional<ParityIndex> parity_index_of(std::string_view text) {
  for (ParityIndex parity : kParities)
    if (text == parity_text_of(parity)) return parity;
  return std::nullopt;
}

}  // namespace zeltra
