#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zeltra {

// Digit value by the equipment's rule: '0'-'9' their value, any other character its code
// minus 55 (so 'A'-'F' give 10-15). Garbage characters give values outside 0-15; callers
// keep whatever they compute within bounds.
int hex_digit(char c);
// 16 x first + second.
int hex_pair(char c1, char c2);
// ((d1 x 16 + d2) x 16 + d3) x 16 + d4.
int hex_quad(char c1, char c2, char c3, char c4);

// Decimal text without leading zeros of a byte value (the argument is taken as a byte).
std::string number_text(int n);
// The digits of a number of tenths with a decimal point before the last digit:
// 175 -> "17.5", 5 -> "0.5", 0 -> "0.0". A negative number keeps its sign ("-0.5").
std::string tenths_text(int64_t tenths);

// The value of a reply: after its first '_' up to the first CR (empty without '_'; to the
// end without a CR).
std::string_view reply_value_of(std::string_view reply);
// The text after the first '_' to the end of the reply, not cut at CR.
std::string_view reply_tail_of(std::string_view reply);

}  // namespace zeltra
