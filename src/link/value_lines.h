#pragma once
#include <string_view>

// The CR-ended lines of a reply's value, as the form checks read them.
namespace zeltra::value_lines {

// The value's one line: everything up to its CR, which must be the last character.
inline bool one_line(std::string_view body, std::string_view& line) {
  if (body.empty() || body.back() != '\r') return false;
  line = body.substr(0, body.size() - 1);
  return line.find('\r') == std::string_view::npos;
}

// Splits off the body's next CR-ended line.
inline bool next_line(std::string_view& body, std::string_view& line) {
  const std::size_t cr = body.find('\r');
  if (cr == std::string_view::npos) return false;
  line = body.substr(0, cr);
  body.remove_prefix(cr + 1);
  return true;
}

}  // namespace zeltra::value_lines
