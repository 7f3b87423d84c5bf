#pragma once
#include <optional>
#include <string_view>

namespace zeltra::sim {

// A whole number from lo to hi written in decimal digits only; empty otherwise.
std::optional<int> parse_int_in(std::string_view text, int lo, int hi);
// The reply to a number argument that parse_int_in turned down: "?2" when it is not written
// in digits only, "REFUSED: OUT OF RANGE" when it is a number outside the range.
const char* refused_number(std::string_view text);
// An on/off word: "ON" or "OFF".
std::optional<bool> parse_on_off(std::string_view text);
// "A" or "B": true for A.
std::optional<bool> parse_a_b(std::string_view text);
// "AUTO" or "MAN": true for AUTO.
std::optional<bool> parse_auto_man(std::string_view text);

}  // namespace zeltra::sim
