#include "state/line_texts.h"

namespace zeltra {

namespace {

constexpr const char* kBaudTexts[] = {"9600", "4800", "2400", "1200", "600", "300", "19200"};
constexpr long kBaudRates[] = {9600, 4800, 2400, 1200, 600, 300, 19200};
constexpr const char* kParityTexts[] = {"EV", "OD", "NO"};

}  // namespace

const char* baud_text_of(int index) {
  return index >= 0 && index <= 6 ? kBaudTexts[index] : nullptr;
}

long baud_rate_of(int index) { return index >= 0 && index <= 6 ? kBaudRates[index] : 0; }

const char* parity_text_of(int index) {
  return index >= 0 && index <= 2 ? kParityTexts[index] : nullptr;
}

int baud_index_of(std::string_view text) {
  for (int i = 0; i <= 6; ++i)
    if (text == kBaudTexts[i]) return i;
  return -1;
}

int parity_index_of(std::string_view text) {
  for (int i = 0; i <= 2; ++i)
    if (text == kParityTexts[i]) return i;
  return -1;
}

}  // namespace zeltra
