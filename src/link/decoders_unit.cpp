/*
 * Turns a transceiver's hexadecimal replies into the texts of its status fields. The decoders drop
 * an error reply and read fixed positions of the value, so a short reply leaves the later fields
 * as they were. Identification decoders are told their unit, while the operating and monitor
 * decoders write to the one polled_unit names. An accepted identification of unit A sets
 * snapshot_pending, which the next operating reply uses up.
 */
#include <cstring>
#include <string>

#include "link/conversions.h"
#include "link/decode_support.h"
#include "link/decoders.h"
#include "link/identification.h"
#include "state/edit_copies.h"
#include "state/fields.h"

namespace zeltra {

namespace {

// Anything other than A, the switch unit included, counts as B.
Unit target_unit(Program& p) { return p.core.polled_unit == Unit::A ? Unit::A : Unit::B; }

// Tenths per frequency count: 1 MHz when either transceiver's identification gives software
// 2.0, else 2.5 MHz. The version is read from the whole identification, not from the header
// text, which may be cut before it.
int frequency_step(Program& p) {
  for (Unit unit : {Unit::A, Unit::B}) {
    if (software_version(p.link.identification[unit]).substr(0, 3) == "2.0") return 10;
  }
  return 25;
}

std::string frequency_text(int r, int step) {
  if (r == 65535) return "N/A    ";
  return tenths_text(static_cast<int64_t>(r) * step);
}

// The highest set bit decides: 6 (4 + 2) gives "ON", and 1 alone still gives "OFF".
const char* rf_text(int d) {
  if (d >= 8) return "N/A";
  if (d >= 4) return "ON";
  if (d >= 2) return "WRM";
  return "OFF";
}

const char* sel_text(int d) {
  if (d >= 8) return "3";
  if (d >= 4) return "2";
  if (d >= 2) return "1";
  return "NONE";
}

void decode_unit_id(Program& p, Unit unit) {
  const std::string_view reply = decode::copy(p);
  if (decode::is_error(reply) || reply.size() <= 13) return;
  // A differing identification stops here until the next reply repeats it.
  if (!identification_accepted(p, unit, decode::value(p))) return;
  decode::show_unit_id(p, unit, decode::value(p));
  decode::unit_answers(p, unit);
  if (unit == Unit::A) p.link.snapshot_pending = 1;
}

}  // namespace

// Takes 1.24 tenths per count, caps at 31.0 and rounds the last digit to 0 or 5. For n = 50 the -
// 1 gives 61 and so 60; without it 62 would become 65.
int dca_tenths(int n) {
  int x = n >= 1 ? (124 * n - 1) / 100 : 0;
  if (x > 310) x = 310;
  const int u = x % 10;
  if (u <= 1) return x - u;
  if (u <= 6) return x - u + 5;
  return x - u + 10;
}

void decode_unit_id_a(Program& p) { decode_unit_id(p, Unit::A); }
void decode_unit_id_b(Program& p) { decode_unit_id(p, Unit::B); }

void decode_unit_operating(Program& p) {
  if (decode::is_error(decode::copy(p))) return;
  const std::string_view v = decode::value(p);
  const Unit unit = target_unit(p);
  const int step = frequency_step(p);
  if (decode::has(v, 3))
    update_field(status_field(p, unit, 0), frequency_text(hex_quad(v[0], v[1], v[2], v[3]), step));
  if (decode::has(v, 7))
    update_field(status_field(p, unit, 3), frequency_text(hex_quad(v[4], v[5], v[6], v[7]), step));
  if (decode::has_pair(v, 8)) {
    const int n = hex_pair(v[8], v[9]);
    update_field(status_field(p, unit, 2), n == 255 ? std::string("N/A") : tenths_text(n));
  }
  if (decode::has_pair(v, 10)) {
    const int n = hex_pair(v[10], v[11]);
    update_field(status_field(p, unit, 4), n == 255 ? std::string("N/A") : tenths_text(dca_tenths(n)));
  }
  if (decode::has(v, 12)) update_field(status_field(p, unit, 1), rf_text(hex_digit(v[12])));
  if (decode::has(v, 13)) update_field(status_field(p, unit, 5), sel_text(hex_digit(v[13])));
  // Clearing the flag keeps later operating replies from repeating the load until an
  // identification sets it again.
  if (p.link.snapshot_pending) {
    load_field(p);
    p.link.snapshot_pending = 0;
  }
}

void decode_unit_monitor(Program& p) {
  if (decode::is_error(decode::copy(p))) return;
  const std::string_view v = decode::value(p);
  const Unit unit = target_unit(p);
  // Tenths per hundred counts: 250 counts at 48 give 120, shown as 12.0.
  static constexpr int kVoltK[5] = {48, 48, 96, 96, 48};  // entries 9 to 13
  for (int i = 0; i < 8; ++i) {
    const std::size_t pos = 2 * static_cast<std::size_t>(i);
    if (!decode::has_pair(v, pos)) break;
    const int n = hex_pair(v[pos], v[pos + 1]);
    const int entry = 6 + i;
    std::string text;
    if (n == 255) {
      text = "N/A";
    } else if (i < 3) {
      // The count is offset by 50, so 0 reads -50 and 75 reads 25.
      text = std::to_string(n - 50);
    } else {
      text = tenths_text(n * kVoltK[i - 3] / 100);
    }
    update_field(status_field(p, unit, entry), text);
  }
}

}  // namespace zeltra
