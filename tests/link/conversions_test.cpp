/*
 * Runs tables of inputs through the hex, number and reply text conversions, including inputs
 * outside their normal range.
 */
#include "link/conversions.h"

#include <gtest/gtest.h>

namespace zeltra {
namespace {

// A character past '9' counts as its code minus 55, even if it is no hex digit: 'G' is 71 - 55 =
// 16, so "G0" is 256.
TEST(Conversions, HexRuleIncludingNonHexCharacters) {
  struct Case {
    const char* text;
    int pair;
  } cases[] = {{"00", 0}, {"0F", 15}, {"FF", 255}, {"AE", 174}, {"7E", 126}, {"G0", 256},
               {"a0", (97 - 55) * 16}};
  for (const Case& c : cases) EXPECT_EQ(hex_pair(c.text[0], c.text[1]), c.pair) << c.text;
  EXPECT_EQ(hex_quad('1', '8', '1', 'F'), 0x181F);
  EXPECT_EQ(hex_quad('F', 'F', 'F', 'F'), 65535);
}

// The number is taken as one byte, so 256 gives "0" and -1 gives "255".
TEST(Conversions, NumberTextDropsLeadingZeros) {
  struct Case {
    int n;
    const char* text;
  } cases[] = {{0, "0"}, {7, "7"}, {42, "42"}, {100, "100"}, {200, "200"}, {255, "255"},
               {256, "0"}, {-1, "255"}};
  for (const Case& c : cases) EXPECT_EQ(number_text(c.n), c.text) << c.n;
}

// The sign survives a zero whole part: -5 is "-0.5".
TEST(Conversions, TenthsText) {
  struct Case {
    int64_t n;
    const char* text;
  } cases[] = {{175, "17.5"}, {5, "0.5"}, {0, "0.0"}, {61750, "6175.0"},
               {1638350, "163835.0"}, {-5, "-0.5"}, {-123, "-12.3"}};
  for (const Case& c : cases) EXPECT_EQ(tenths_text(c.n), c.text) << c.n;
}

// The value stops at the first carriage return, while the tail runs to the reply's end.
TEST(Conversions, ReplyValue) {
  struct Case {
    const char* reply;
    const char* value;
    const char* tail;
  } cases[] = {
      {">2/PACOS_181F0F6E7D1942\r]", "181F0F6E7D1942", "181F0F6E7D1942\r]"},
      {">2/ET_TRX-4400 SW_2.0\r]", "TRX-4400 SW_2.0", "TRX-4400 SW_2.0\r]"},
      {">2/ET\r]", "", ""},
      {">2/BR_9600", "9600", "9600"},
      {">1/ET_\r- SWU\r]", "", "\r- SWU\r]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reply_value_of(c.reply), c.value) << c.reply;
    EXPECT_EQ(reply_tail_of(c.reply), c.tail) << c.reply;
  }
}

}  // namespace
}  // namespace zeltra
