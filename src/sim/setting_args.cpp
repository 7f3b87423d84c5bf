/*
 * Reads the argument words of settings into typed values, with an empty optional for a word that
 * does not fit, so that the caller chooses the reply.
 */
#include "sim/setting_args.h"

#include "sim/commands.h"

namespace zeltra::sim {

std::optional<int> parse_int_in(std::string_view text, int lo, int hi) {
  // Nine digits at most keep v below 10^9, which fits a 32-bit long. Signs are refused by the
  // digit test below.
  if (text.empty() || text.size() > 9) return std::nullopt;
  long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return std::nullopt;
  return static_cast<int>(v);
}

// Call it only after parse_int_in has failed: it does not know the range, so it answers out of
// range for anything made of digits.
const char* refused_number(std::string_view text) {
  if (text.empty()) return reply_text::kBadArgument;
  for (char c : text)
    if (c < '0' || c > '9') return reply_text::kBadArgument;
  return reply_text::kOutOfRange;
}

std::optional<bool> parse_on_off(std::string_view text) {
  if (text == "ON") return true;
  if (text == "OFF") return false;
  return std::nullopt;
}

std::optional<bool> parse_a_b(std::string_view text) {
  if (text == "A") return true;
  if (text == "B") return false;
  return std::nullopt;
}

std::optional<bool> parse_auto_man(std::string_view text) {
  if (text == "AUTO") return true;
  if (text == "MAN") return false;
  return std::nullopt;
}

}  // namespace zeltra::sim
