/*
 * Decides which text stands as a unit's identification and reads the software version out of it.
 * Each unit has a shown text and a candidate in the link state, and a decoder goes on only when
 * identification_accepted returns true. Forgetting clears both, so the next text is taken at once.
 */
#include "link/identification.h"

#include <string>

namespace zeltra {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t digits_from(std::string_view s, std::size_t at) {
  std::size_t n = 0;
  while (at + n < s.size() && is_digit(s[at + n])) ++n;
  return n;
}

}  // namespace

std::string_view model_text(Unit unit) { return unit == Unit::Switch ? "SWU-880" : "TRX-4400"; }

bool identification_form(Unit unit, std::string_view text) {
  if (text.substr(0, model_text(unit).size()) != model_text(unit)) return false;
  for (char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

std::string_view software_version(std::string_view id) {
  const std::size_t sw = id.find("SW_");
  if (sw == std::string_view::npos) return {};
  const std::size_t at = sw + 3;
  const std::size_t major = digits_from(id, at);
  if (major == 0 || at + major >= id.size() || id[at + major] != '.') return {};
  const std::size_t minor = digits_from(id, at + major + 1);
  if (minor == 0) return {};
  return id.substr(at, major + 1 + minor);
}

bool identification_accepted(Program& p, Unit unit, std::string_view text) {
  LinkState& l = p.link;
  // Cut before comparing, so an overlong text still equals its stored, cut copy.
  text = text.substr(0, kReplyValueSize);
  std::string& shown = l.identification[unit];
  std::string& candidate = l.identification_candidate[unit];
  // With X shown, Y then Y replaces X, but Y, X, Y does not: the X in between clears the
  // candidate.
  if (shown.empty() || text == shown || text == candidate) {
    shown.assign(text);
    candidate.clear();
    return true;
  }
  candidate.assign(text);
  return false;
}

bool identification_unconfirmed(const Program& p, Unit unit) {
  return !p.link.identification_candidate[unit].empty();
}

void forget_identification(Program& p, Unit unit) {
  p.link.identification[unit].clear();
  p.link.identification_candidate[unit].clear();
}

}  // namespace zeltra
