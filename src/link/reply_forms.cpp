/*
 * Tests a reply before it is decoded, so that one changed by line noise is dropped instead of
 * shown. has_reply_form checks the echo first, then cuts out the value up to "]" and hands it to
 * the check that belongs to the command. echoes_frame_address separately compares the echoed
 * address with the one in the sent frame, so it needs that frame still in place. The functions
 * under form are such value checks; they only read their text and keep no state.
 */
#include "link/reply_forms.h"

#include <cstring>

#include "link/identification.h"
#include "link/page_forms.h"
#include "link/value_lines.h"

namespace zeltra {

namespace {

using value_lines::next_line;
using value_lines::one_line;


bool printable(char c) { return (c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n'; }

bool all_printable(std::string_view s) {
  for (char c : s) {
    if (!printable(c)) return false;
  }
  return true;
}

// Lower-case digits are refused.
bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True for an empty text, so callers settle the length themselves.
bool hex_run(std::string_view s) {
  for (char c : s) {
    if (!is_hex(c)) return false;
  }
  return true;
}

bool rf_or_sel_digit(char c) { return c == '0' || c == '2' || c == '4' || c == '8'; }

bool unit_line(std::string_view line, std::string_view mark) {
  if (line.substr(0, mark.size()) != mark) return false;
  const std::string_view t = line.substr(mark.size());
  // B's line is also tested with Unit::A, as both transceivers share one identification form.
  return t == "None" || identification_form(Unit::A, t);
}

}  // namespace

bool has_reply_form(std::string_view reply, std::string_view mnemonic, const ValueForm& value) {
  // The echo: ">" address "/" mnemonic.
  const std::size_t slash = reply.find('/');
  // A slash at index 2 to 4 means an address of one to three digits: in ">12/" it is at 3.
  if (reply.empty() || reply[0] != '>' || slash == std::string_view::npos || slash < 2 || slash > 4) {
    return false;
  }
  for (std::size_t i = 1; i < slash; ++i) {
    if (!is_digit(reply[i])) return false;
  }
  if (reply.substr(slash + 1, mnemonic.size()) != mnemonic) return false;
  // The value runs to the "]" that completed the reply.
  std::string_view body = reply.substr(slash + 1 + mnemonic.size());
  const std::size_t end = body.find(']');
  if (end == std::string_view::npos) return false;
  body = body.substr(0, end);
  // An error reply passes before the value check, which it could not meet.
  if (!body.empty() && body[0] == '?') return all_printable(body);
  if (!value.binary && !all_printable(body)) return false;
  return value.check == nullptr || value.check(body);
}

bool echoes_frame_address(std::string_view reply, std::string_view frame) {
  const std::size_t sent_end = frame.find('/');
  if (frame.empty() || frame[0] != '<' || sent_end == std::string_view::npos) return true;
  const std::size_t echo_end = reply.find('/');
  if (reply.empty() || reply[0] != '>' || echo_end == std::string_view::npos) return false;
  // Compared as text: "<12/" accepts ">12/" but neither ">1/" nor ">012/".
  return reply.substr(1, echo_end - 1) == frame.substr(1, sent_end - 1);
}

namespace form {

template <int N>
bool hex(std::string_view body) {
  std::string_view line;
  return one_line(body, line) && line.size() == N && hex_run(line);
}
// The template's body is only in this source file, so each length used elsewhere needs its
// instantiation here or the program will not link.
template bool hex<8>(std::string_view);
template bool hex<16>(std::string_view);

bool switch_operating(std::string_view body) {
  std::string_view line;
  // Six hex digits plus up to four code digits: "010A0B12" passes, while "01000B" fails for its
  // address 00. The length test comes first, so the substr calls stay in range.
  if (!one_line(body, line) || line.size() < 6 || line.size() > 10) return false;
  if (!hex_run(line.substr(0, 6)) || line.substr(2, 2) == "00" || line.substr(4, 2) == "00") {
    return false;
  }
  for (char c : line.substr(6)) {
    if (!is_digit(c)) return false;
  }
  return true;
}

bool unit_operating(std::string_view body) {
  std::string_view line;
  // The length of 14 is tested first, which makes reading line[12] and line[13] valid.
  return one_line(body, line) && line.size() == 14 && hex_run(line.substr(0, 12)) &&
         rf_or_sel_digit(line[12]) && rf_or_sel_digit(line[13]);
}

bool unit_id(std::string_view body) {
  std::string_view line;
  return one_line(body, line) && identification_form(Unit::A, line);
}

bool switch_id(std::string_view body) {
  std::string_view first, own, a, b;
  // The value opens with a CR, hence the empty first line; then come exactly three lines, and text
  // left after them refuses the reply.
  if (!next_line(body, first) || !first.empty() || !next_line(body, own) ||
      !next_line(body, a) || !next_line(body, b) || !body.empty()) {
    return false;
  }
  // The decoder finds the transceivers' lines by their first "A" and "B".
  if (own.substr(0, 2) != "- " || !identification_form(Unit::Switch, own.substr(2)) ||
      own.find_first_of("AB") != std::string_view::npos) {
    return false;
  }
  return unit_line(a, "A = ") && unit_line(b, "B = ");
}

}  // namespace form

}  // namespace zeltra
