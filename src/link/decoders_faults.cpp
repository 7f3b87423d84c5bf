#include <optional>
#include <string_view>

#include "link/conversions.h"
#include "link/decode_support.h"
#include "link/decoders.h"
#include "link/fault_reports.h"
#include "link/reply_forms.h"
#include "screens/alarm_line.h"
#include "screens/fault_log.h"
#include "state/fields.h"

namespace zeltra {

namespace {

struct FaultRow {
  int entry;
  std::size_t position;  // value character holding the bits
  int na_bit;            // 0: the item has no not-available bit
  int fault_bit;
};

constexpr FaultRow kSwitchRows[] = {
    {10, 0, 0, 1},  {11, 0, 0, 2},  {12, 0, 0, 4},  {13, 1, 0, 1},  {14, 1, 32, 2},
    {15, 1, 64, 4}, {16, 2, 16, 1}, {17, 2, 32, 2}, {18, 2, 64, 4}, {19, 3, 16, 1},
};

constexpr FaultRow kUnitRows[] = {
    {14, 0, 0, 1},  {15, 0, 32, 2}, {16, 0, 64, 4}, {17, 1, 0, 1},  {18, 1, 0, 2},
    {19, 1, 64, 4}, {20, 2, 16, 1}, {21, 2, 32, 2}, {22, 2, 64, 4}, {23, 3, 16, 1},
    {24, 3, 32, 2}, {25, 3, 64, 4}, {26, 4, 16, 1}, {27, 4, 0, 2},  {28, 4, 0, 4},
};

// One row per fault flag, first to last.
template <std::size_t N>
constexpr bool rows_cover(const FaultRow (&rows)[N], EntryRange flags) {
  if (static_cast<int>(N) != flags.last - flags.first + 1) return false;
  for (std::size_t i = 0; i < N; ++i)
    if (rows[i].entry != flags.first + static_cast<int>(i)) return false;
  return true;
}
static_assert(rows_cover(kSwitchRows, kSwitchFaultEntries));
static_assert(rows_cover(kUnitRows, kUnitFaultEntries));

template <std::size_t N>
void decode_faults(Program& p, const FaultRow (&rows)[N]) {
  const std::string_view reply = decode::copy(p);
  if (decode::is_error(reply)) return;
  // The fault characters are read as they stand, not cut at the CR; a character past the
  // end of the reply is absent and leaves its flags alone.
  const std::string_view v = reply_tail_of(reply);
  const Unit unit = p.core.polled_unit;
  for (const FaultRow& row : rows) {
    if (!decode::has(v, row.position)) continue;
    const auto character = static_cast<uint8_t>(v[row.position]);
    const int bits = character;
    const bool na = row.na_bit && (bits & row.na_bit);
    // A flag goes into "FLT" or out of it on two replies in a row with the same character;
    // the first one only waits.
    if (!na && (bits & row.fault_bit)) {
      if (const std::optional<DateTime> first_read = fault_confirmed(p, unit, row.entry, character))
        report_fault(p, row.entry, *first_read);
      continue;
    }
    if (!fault_gone_confirmed(p, unit, row.entry, character)) continue;
    if (na) {
      report_na(p, row.entry);
    } else {
      report_clear(p, row.entry);
    }
  }
  // All the records of one reply go to the file in one write.
  save_new_faults(p);
  draw_alarm_line(p);
}

// The unit sends its fault characters with bit 8 set, only the bits of its items, and never
// an item's fault bit together with its not-available bit.
template <std::size_t N>
bool fault_chars_fit(std::string_view body, const FaultRow (&rows)[N]) {
  const std::size_t count = rows[N - 1].position + 1;
  if (body.size() != count + 1 || body.back() != '\r') return false;
  for (std::size_t pos = 0; pos < count; ++pos) {
    const int bits = static_cast<unsigned char>(body[pos]);
    int allowed = 8;
    for (const FaultRow& row : rows) {
      if (row.position != pos) continue;
      allowed |= row.fault_bit | row.na_bit;
      if (row.na_bit && (bits & row.na_bit) && (bits & row.fault_bit)) return false;
    }
    if (!(bits & 8) || (bits & ~allowed) != 0) return false;
  }
  return true;
}

FieldDesc& flag(Program& p, int entry) { return status_field(p, p.core.polled_unit, entry); }

void set_flag(FieldDesc& f, const char* text) {
  set_field_text(f, text);
  f.shown = 0;
}

}  // namespace

void report_na(Program& p, int entry) {
  FieldDesc& f = flag(p, entry);
  if (std::string_view(f.value) == "N/A") {
    f.shown = 1;
  } else {
    set_flag(f, "N/A");
  }
}

void report_fault(Program& p, int entry, const DateTime& first_read) {
  FieldDesc& f = flag(p, entry);
  if (std::string_view(f.value) == "FLT") {
    f.shown = 1;
    return;
  }
  set_flag(f, "FLT");
  f.fault_latched = 1;
  fault_now_standing(p, p.core.polled_unit, entry);
  add_fault(p, entry, first_read);
  p.platform.bell();
}

void report_fault(Program& p, int entry) { report_fault(p, entry, p.platform.now()); }

void report_clear(Program& p, int entry) {
  FieldDesc& f = flag(p, entry);
  const std::string_view t(f.value);
  if (!f.fault_latched && t == "OK*") {
    set_flag(f, "OK ");
  } else if (f.fault_latched && t == "FLT") {
    set_flag(f, "OK*");
  } else if (!f.fault_latched && t == "FLT") {
    set_flag(f, "OK ");
  } else if (t == "XXX") {
    set_flag(f, "OK ");
  } else {
    f.shown = 1;
  }
}

void decode_switch_faults(Program& p) { decode_faults(p, kSwitchRows); }

namespace form {
bool switch_faults(std::string_view body) { return fault_chars_fit(body, kSwitchRows); }
bool unit_faults(std::string_view body) { return fault_chars_fit(body, kUnitRows); }
}  // namespace form
void decode_unit_faults(Program& p) { decode_faults(p, kUnitRows); }

}  // namespace zeltra
