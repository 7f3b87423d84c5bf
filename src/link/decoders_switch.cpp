#include <string>

#include "link/address_reports.h"
#include "link/conversions.h"
#include "link/decode_support.h"
#include "link/decoders.h"
#include "link/identification.h"
#include "state/edit_copies.h"
#include "state/fields.h"
#include "state/line_texts.h"

namespace zeltra {

namespace {

// The text from `skip` characters after the first `marker` of the reply up to the next CR;
// empty when the marker is missing or the text would start past the end.
std::string_view marked_text(std::string_view reply, char marker, std::size_t skip) {
  const auto at = reply.find(marker);
  if (at == std::string_view::npos || at + skip > reply.size()) return {};
  std::string_view t = reply.substr(at + skip);
  const auto cr = t.find('\r');
  return cr == std::string_view::npos ? t : t.substr(0, cr);
}

void take_transceiver_id(Program& p, std::string_view reply, char marker, Unit unit) {
  const std::string_view t = marked_text(reply, marker, 4);
  if (!t.empty() && t[0] == 'N') return;  // "None": the switch unit cannot reach it
  if (!identification_accepted(p, unit, t)) return;
  decode::show_unit_id(p, unit, t);
  decode::unit_answers(p, unit);
}

// A transceiver's address as the switch unit knows it: status entry 4 or 5, and on a
// change also that transceiver's comm/util address. The pair has no check of its own, so a
// new address is taken only when the next report agrees.
void take_address(Program& p, int entry, Unit unit, char c1, char c2) {
  const std::string text = number_text(hex_pair(c1, c2));
  if (!address_confirmed(p, unit, text)) return;
  FieldDesc& f = status_field(p, Unit::Switch, entry);
  const bool changed = text != f.value;
  update_field(f, text);
  if (changed) set_field_text(comm_field(p, unit, 0), text);
}

// A BR or PS code digit as its text, blank-filled to `width`; nothing for a digit without one.
void take_code(FieldDesc& f, char c, const char* (*text_of)(int), std::size_t width) {
  if (c < '0' || c > '9') return;
  const char* text = text_of(c - '0');
  if (text == nullptr) return;
  std::string filled = text;
  if (filled.size() < width) filled.resize(width, ' ');
  set_field_text(f, filled);
}

// The text of the equipment's PS code digit; nullptr for a digit that names no parity.
const char* parity_code_text(int code) {
  const std::optional<ParityIndex> parity = parity_of_number(code);
  return parity ? parity_text_of(*parity) : nullptr;
}

// The comm/util page shows a rate in five places.
constexpr std::size_t kBaudWidth = 5;
constexpr std::size_t kParityWidth = 2;

}  // namespace

void decode_switch_id(Program& p) {
  const std::string_view reply = decode::copy(p);
  if (decode::is_error(reply) || reply.size() <= 13) return;
  const std::string_view own = marked_text(reply, '-', 2);
  if (identification_accepted(p, Unit::Switch, own)) {
    decode::show_unit_id(p, Unit::Switch, own);
    decode::unit_answers(p, Unit::Switch);
    p.link.snapshot_pending = 1;
  }
  take_transceiver_id(p, reply, 'A', Unit::A);
  take_transceiver_id(p, reply, 'B', Unit::B);
}

void decode_switch_operating(Program& p) {
  if (decode::is_error(decode::copy(p))) return;
  const std::string_view v = decode::value(p);
  if (decode::has_pair(v, 0)) {
    const int s = hex_pair(v[0], v[1]);
    update_field(status_field(p, Unit::Switch, 0), (s & 16) ? "N/A" : (s & 1) ? "A" : "B");
    update_field(status_field(p, Unit::Switch, 1), (s & 32) ? "N/A" : (s & 2) ? "AUTO" : "MAN");
    update_field(status_field(p, Unit::Switch, 2), (s & 64) ? "N/A" : (s & 4) ? "A" : "B");
    update_field(status_field(p, Unit::Switch, 3), (s & 128) ? "N/A" : (s & 8) ? "AUTO" : "MAN");
  }
  if (decode::has_pair(v, 2)) take_address(p, 4, Unit::A, v[2], v[3]);
  if (decode::has_pair(v, 4)) take_address(p, 5, Unit::B, v[4], v[5]);
  if (decode::has(v, 6)) {
    take_code(comm_field(p, Unit::A, 1), v[6], baud_text_of, kBaudWidth);
    if (decode::has(v, 7)) take_code(comm_field(p, Unit::A, 2), v[7], parity_code_text, kParityWidth);
    if (decode::has(v, 8)) take_code(comm_field(p, Unit::B, 1), v[8], baud_text_of, kBaudWidth);
    if (decode::has(v, 9)) take_code(comm_field(p, Unit::B, 2), v[9], parity_code_text, kParityWidth);
  }
  if (p.link.snapshot_pending) {
    load_field(p);
    p.link.snapshot_pending = 0;
  }
}

void decode_switch_monitor(Program& p) {
  if (decode::is_error(decode::copy(p))) return;
  const std::string_view v = decode::value(p);
  struct Volt {
    int entry;
    int k;
  };
  static constexpr Volt kVolts[4] = {{6, 69}, {7, 69}, {8, 39}, {9, 213}};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t pos = 2 * i;
    if (!decode::has_pair(v, pos)) break;
    const int n = hex_pair(v[pos], v[pos + 1]);
    update_field(status_field(p, Unit::Switch, kVolts[i].entry),
                 tenths_text(n * kVolts[i].k / 100));
  }
}

}  // namespace zeltra
