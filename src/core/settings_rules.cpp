// The settings file's line rules and the dialogue's answer rules: pure text to value.
#include <string>

#include "core/settings.h"
#include "state/line_texts.h"

namespace zeltra {

namespace {

bool contains(std::string_view s, std::string_view what) {
  return s.find(what) != std::string_view::npos;
}

// The decimal number at the start of `s` as atoi reads it (blanks, a sign, digits), but
// saturating instead of overflowing; 0 when there is none.
long leading_number(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long n = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (n < 1000000000L) n = n * 10 + (s[i] - '0');
  }
  return negative ? -n : n;
}

// The number two characters after the first '='. Without an '=', or with nothing there,
// the line holds no number and the caller keeps its value.
bool number_after_equals(std::string_view line, long& out) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos || eq + 2 >= line.size()) return false;
  out = leading_number(line.substr(eq + 2));
  return true;
}

}  // namespace

void apply_settings_line(Config& c, int position, std::string_view line) {
  long n = 0;
  switch (position) {
    case 1:
      c.redundant_flag = contains(line, " = 1") ? 1 : 0;
      break;
    case 2:
      if (number_after_equals(line, n)) c.user_addr = static_cast<int16_t>(n);
      break;
    case 3:
      c.com_port = contains(line, " = 1") ? 1 : contains(line, " = 2") ? 2 : contains(line, " = 3") ? 3 : 0;
      break;
    case 4:
      if (number_after_equals(line, n)) {
        c.user_br = static_cast<uint8_t>(n);
        if (const char* t = baud_text_of(c.user_br)) c.baud_text = t;
      }
      break;
    case 5:
      if (contains(line, " = 0")) {
        c.user_ps = kEvenParity7;
      } else if (contains(line, " = 1")) {
        c.user_ps = kOddParity7;
      } else if (contains(line, " = 2")) {
        c.user_ps = kNoParity8;
      }
      break;
    case 6:
      c.display_type = contains(line, " = 1") ? 1 : 0;
      break;
    default:
      break;
  }
}

uint8_t redundant_answer(std::string_view a) { return a.empty() || a[0] == '1' ? 1 : 0; }

int address_answer(std::string_view a) {
  return a.empty() ? 1 : static_cast<int16_t>(leading_number(a));
}

int com_port_answer(std::string_view a) {
  if (contains(a, "2")) return 1;
  if (contains(a, "3")) return 2;
  if (contains(a, "4")) return 3;
  return 0;
}

void baud_answer(Config& c, std::string_view a) {
  const int i = baud_index_of(a);
  c.user_br = static_cast<uint8_t>(i >= 0 ? i : 0);
  c.baud_text = baud_text_of(c.user_br);
}

uint8_t parity_answer(std::string_view a) {
  if (contains(a, "V") || contains(a, "v")) return kEvenParity7;
  if (contains(a, "D") || contains(a, "d")) return kOddParity7;
  if (contains(a, "N") || contains(a, "n")) return kNoParity8;
  return kEvenParity7;
}

uint8_t display_answer(std::string_view a) { return !a.empty() && a[0] == '2' ? 1 : 0; }

}  // namespace zeltra
