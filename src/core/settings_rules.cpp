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
        c.user_ps = ParityIndex::Even7;
      } else if (contains(line, " = 1")) {
        c.user_ps = ParityIndex::Odd7;
      } else if (contains(line, " = 2")) {
        c.user_ps = ParityIndex::None8;
      }
      break;
    case 6:
      c.display_type = contains(line, " = 1") ? 1 : 0;
      break;
    default:
      break;
  }
}

namespace {

struct LineRule {
  const char* name;  // as the operator reads it
  long lowest, highest;
};

constexpr LineRule kLineRules[6] = {
    {"redundant_flag", 0, 1}, {"address", 1, 255},     {"com_port", 0, 3},
    {"rate index", 0, 6},     {"parity index", 0, 2},  {"display_type", 0, 1},
};

bool text_only(std::string_view s) {
  for (char c : s)
    if ((c < 0x20 || c > 0x7E) && c != '\t') return false;
  return true;
}

}  // namespace

std::string settings_line_problem(int position, std::string_view line) {
  if (position < 1 || position > 6) return {};
  const LineRule& r = kLineRules[position - 1];
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a file from DOS
  if (!text_only(line)) return "not text";
  const std::size_t eq = line.find(" = ");
  if (eq == std::string_view::npos) return std::string("no \" = \" before the ") + r.name;
  std::string_view value = line.substr(eq + 3);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  const std::size_t digits_from = !value.empty() && (value[0] == '-' || value[0] == '+') ? 1 : 0;
  const bool number = value.size() > digits_from &&
                      value.find_first_not_of("0123456789", digits_from) == std::string_view::npos;
  if (!number) return std::string(r.name) + " \"" + std::string(value) + "\" is not a number";
  // Longer than any value in range: out of range, however many digits it has.
  const bool long_text = value.size() - digits_from > 4;
  const long n = long_text ? 0 : std::stol(std::string(value));
  if (long_text || n < r.lowest || n > r.highest) {
    return std::string(r.name) + " " + std::string(value) + " is out of range " +
           std::to_string(r.lowest) + "-" + std::to_string(r.highest);
  }
  return {};
}

std::string unreachable_setup_problem(const Config& c) {
  const int lowest = c.user_addr;
  // The transceivers of the redundant set-up take the next two addresses, while they fit.
  const int highest = c.redundant_flag && c.user_addr <= 253 ? c.user_addr + 2 : c.user_addr;
  if (highest >= 1 && lowest <= 255) return {};
  return "no unit address in 1-255 (user_addr " + std::to_string(c.user_addr) +
         "): nothing can be polled; \"Acquire Comm?\" on the comm/util page finds the unit";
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

ParityIndex parity_answer(std::string_view a) {
  if (contains(a, "V") || contains(a, "v")) return ParityIndex::Even7;
  if (contains(a, "D") || contains(a, "d")) return ParityIndex::Odd7;
  if (contains(a, "N") || contains(a, "n")) return ParityIndex::None8;
  return ParityIndex::Even7;
}

uint8_t display_answer(std::string_view a) { return !a.empty() && a[0] == '2' ? 1 : 0; }

}  // namespace zeltra
