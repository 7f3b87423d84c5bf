/*
 * Turns reply characters into numbers and numbers into display text, and cuts the value out of a
 * reply. Nothing here keeps state, so each result depends on the arguments alone.
 */
#include "link/conversions.h"

namespace zeltra {

int hex_digit(char c) {
  const int code = static_cast<unsigned char>(c);
  if (code >= '0' && code <= '9') return code - '0';
  // Lower-case letters are not folded: 'a' is code 97 and gives 42, while a blank gives -23.
  return code - 55;
}

int hex_pair(char c1, char c2) { return 16 * hex_digit(c1) + hex_digit(c2); }

int hex_quad(char c1, char c2, char c3, char c4) {
  return ((hex_digit(c1) * 16 + hex_digit(c2)) * 16 + hex_digit(c3)) * 16 + hex_digit(c4);
}

std::string number_text(int n) {
  // Only the low eight bits count: 300 comes out as "44" and -1 as "255".
  const int b = n & 0xFF;
  const int hundreds = b / 100;
  const int tens = (b / 10) % 10;
  const int ones = b % 10;
  std::string out;
  if (hundreds != 0) out += static_cast<char>('0' + hundreds);
  if (hundreds != 0 || tens != 0) out += static_cast<char>('0' + tens);
  out += static_cast<char>('0' + ones);
  return out;
}

std::string tenths_text(int64_t tenths) {
  const bool negative = tenths < 0;
  // Magnitude as unsigned so that the most negative value cannot overflow.
  uint64_t mag = negative ? 0 - static_cast<uint64_t>(tenths) : static_cast<uint64_t>(tenths);
  char out[24];  // sign, 20 digits, point, NUL
  char* end = out + sizeof out;
  char* at = end;
  *--at = static_cast<char>('0' + mag % 10);
  mag /= 10;
  *--at = '.';
  // The body runs at least once, so 5 still gets its zero before the point.
  do {
    *--at = static_cast<char>('0' + mag % 10);
    mag /= 10;
  } while (mag != 0);
  if (negative) *--at = '-';
  return std::string(at, end);
}

std::string_view reply_tail_of(std::string_view reply) {
  const auto us = reply.find('_');
  if (us == std::string_view::npos) return {};
  return reply.substr(us + 1);
}

std::string_view reply_value_of(std::string_view reply) {
  std::string_view tail = reply_tail_of(reply);
  // The CR is sought in the tail only, so one ahead of the '_' does not end the value.
  const auto cr = tail.find('\r');
  return cr == std::string_view::npos ? tail : tail.substr(0, cr);
}

}  // namespace zeltra
