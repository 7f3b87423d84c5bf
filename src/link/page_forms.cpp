/*
 * Decides whether the text of a pre-select or comm/util reply has the exact shape its page
 * expects, so that a garbled value is refused instead of read. The checks keep no state and change
 * nothing outside their own copy of the view, so they can run in any order. Single-line values go
 * through one_line and are then held against a number range, a word list or a settings table,
 * while the two listings step through pre-selects 1 to 3 in order.
 */
#include "link/page_forms.h"

#include <initializer_list>

#include "link/value_lines.h"
#include "state/line_texts.h"

namespace zeltra::form {

namespace {

using value_lines::next_line;
using value_lines::one_line;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool one_of(std::string_view body, std::initializer_list<std::string_view> words) {
  std::string_view line;
  if (!one_line(body, line)) return false;
  for (std::string_view w : words)
    if (line == w) return true;
  return false;
}

// Decimal digits without a leading zero (but "0" itself), of value lo to hi.
bool whole_number(std::string_view s, int lo, int hi) {
  // At most three digits keep v at 999 or below, so the sum cannot overflow; "007" fails for its
  // leading zero.
  if (s.empty() || s.size() > 3 || (s.size() > 1 && s[0] == '0')) return false;
  int v = 0;
  for (char c : s) {
    if (!is_digit(c)) return false;
    v = v * 10 + (c - '0');
  }
  return v >= lo && v <= hi;
}

// Digits with at most one decimal point between them: "6175.0", "12.5", "0".
bool decimal(std::string_view s) {
  const std::size_t dot = s.find('.');
  // A point at either end fails here (".5", "5."). The loop exempts only the first point, so
  // "1.2.3" fails at its second.
  if (s.empty() || s.size() > 8 || dot == 0 || (dot != std::string_view::npos && dot + 1 == s.size()))
    return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (i != dot && !is_digit(s[i])) return false;
  return true;
}

bool labelled_decimal(std::string_view line, std::string_view label) {
  // A line shorter than the label already fails the comparison, so the second substr, which throws
  // beyond the end, is not reached.
  return line.substr(0, label.size()) == label && decimal(line.substr(label.size()));
}

}  // namespace

bool preselects(std::string_view body) {
  if (body.empty() || body[0] != '\r') return false;
  body.remove_prefix(1);
  for (char k : {'1', '2', '3'}) {
    std::string_view line;
    if (!next_line(body, line)) return false;
    const char head[3] = {' ', k, ' '};
    if (line.substr(0, 3) != std::string_view(head, 3)) return false;
    line.remove_prefix(3);
    // "None" has no value lines after it, so the next line must open the next pre-select.
    if (line == "None") continue;
    if (!labelled_decimal(line, "UCF=")) return false;
    for (std::string_view label : {"DCF=", "UCA=", "DCA="})
      if (!next_line(body, line) || !labelled_decimal(line, label)) return false;
  }
  return body.empty();
}

bool programmed(std::string_view body) {
  std::string_view line;
  if (!one_line(body, line)) return false;
  for (char k : {'1', '2', '3'}) {
    if (k != '1') {
      if (line.empty() || line[0] != ' ') return false;
      line.remove_prefix(1);
    }
    // An entry takes six characters, as "1 PROG" does, and the length is checked before any
    // indexing. Removing it leaves " 2 NONE 3 PROG", whose leading space the next turn takes off.
    if (line.size() < 6 || line[0] != k || line[1] != ' ') return false;
    const std::string_view word = line.substr(2, 4);
    if (word != "PROG" && word != "NONE") return false;
    line.remove_prefix(6);
  }
  return line.empty();
}

bool address(std::string_view body) {
  std::string_view line;
  return one_line(body, line) && whole_number(line, 1, 255);
}

bool byte_number(std::string_view body) {
  std::string_view line;
  return one_line(body, line) && whole_number(line, 0, 255);
}

bool baud_rate(std::string_view body) {
  std::string_view line;
  return one_line(body, line) && baud_index_of(line) >= 0;
}
bool parity(std::string_view body) {
  std::string_view line;
  return one_line(body, line) && parity_index_of(line).has_value();
}
bool lock(std::string_view body) { return one_of(body, {"EN", "LK"}); }
bool rsw(std::string_view body) { return one_of(body, {"DEP", "INDEP"}); }
bool on_off(std::string_view body) { return one_of(body, {"ON", "OFF"}); }

}  // namespace zeltra::form
