// The one-value replies of the comm/util polls: each sets one field of polled_unit's
// comm/util column.
#include <cstring>
#include <string>
#include <string_view>

#include "link/address_reports.h"
#include "link/conversions.h"
#include "link/decode_support.h"
#include "link/decoders.h"
#include "state/fields.h"

namespace zeltra {

namespace {

enum CommEntry { kAddress = 0, kBaud = 1, kParity = 2, kLock = 4, kRfj = 5, kRsw = 6, kLfe = 7,
                 kLpe = 8, kXfe = 10 };

Unit comm_unit(Program& p) { return p.core.polled_unit; }

// The reply's value into the unit's field; true when the stored text changed.
bool take_value(Program& p, int entry) {
  if (decode::is_error(decode::copy(p))) return false;
  FieldDesc& f = comm_field(p, comm_unit(p), entry);
  update_field(f, decode::value(p));
  return f.shown == 0;
}

// RSW_, LFE_ and LPE_: a unit without the setting answers with error code 5, shown as "N/A".
// The code is looked for in the reply's value, so that an echoed address such as 5 or 15 does
// not turn another error into "N/A".
void take_optional_value(Program& p, int entry, std::string_view suffix_after_d = {}) {
  const std::string_view reply = decode::copy(p);
  FieldDesc& f = comm_field(p, comm_unit(p), entry);
  if (decode::is_error(reply)) {
    if (reply_tail_of(reply).find('5') != std::string_view::npos) update_field(f, "N/A");
    return;
  }
  std::string text(decode::value(p));
  if (!text.empty() && text[0] == 'D') text += suffix_after_d;
  update_field(f, text);
}

int number_of(std::string_view digits) {
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9' || n > 999) return -1;
    n = n * 10 + (c - '0');
  }
  return digits.empty() ? -1 : n;
}

// A unit answers only at its own address, so the address it reports is the one the poll
// went to. A reply naming another one was changed on the line; taking it would send every
// later frame to an address nobody has. (A field that holds no number yet takes the reply.)
bool names_polled_address(Program& p) {
  const FieldDesc& f = comm_field(p, comm_unit(p), kAddress);
  const int polled = number_of({f.value, strnlen(f.value, sizeof f.value)});
  return polled < 0 || number_of(decode::value(p)) == polled;
}

}  // namespace

void decode_address(Program& p) {
  if (decode::is_error(decode::copy(p)) || !names_polled_address(p)) return;
  const Unit unit = comm_unit(p);
  // The unit's own word for its address: a new one that another reply named was noise.
  forget_address_report(p, unit);
  if (!take_value(p, kAddress)) return;
  if (unit == Unit::Switch) return;
  // The switch unit's "ASA = " / "ASB = " show the transceivers' addresses.
  set_field_text(status_field(p, Unit::Switch, unit == Unit::A ? 4 : 5),
                 comm_field(p, unit, kAddress).value);
}

void decode_baud(Program& p) { take_value(p, kBaud); }
void decode_parity(Program& p) { take_value(p, kParity); }
void decode_rfj(Program& p) { take_value(p, kRfj); }
void decode_xfe(Program& p) { take_value(p, kXfe); }

void decode_lock(Program& p) {
  if (!take_value(p, kLock)) return;
  const Unit unit = comm_unit(p);
  const std::string_view text = comm_field(p, unit, kLock).value;
  p.link.unit_locked[unit] = text.find('L') != std::string_view::npos ? 1 : 0;
}

// "DEP" is followed by two blanks, so that it covers the five cells of "INDEP".
void decode_rsw(Program& p) { take_optional_value(p, kRsw, "  "); }
void decode_lfe(Program& p) { take_optional_value(p, kLfe); }
void decode_lpe(Program& p) { take_optional_value(p, kLpe); }

}  // namespace zeltra
