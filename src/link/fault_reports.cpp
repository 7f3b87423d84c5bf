#include "link/fault_reports.h"

#include <string_view>

#include "state/fields.h"

namespace zeltra {

namespace {

// A waiting fault gets this many reads of its own; a garbled one leaves it waiting.
constexpr uint8_t kConfirmingReads = 3;

bool valid_flag(int unit, int entry) {
  return unit >= kSwitchUnit && unit <= kUnitB && fault_entries(unit).holds(entry);
}

WaitingFault& waiting_fault(Program& p, int unit, int entry) {
  return p.link.waiting_faults[static_cast<std::size_t>(unit * kStatusEntries + entry)];
}

}  // namespace

std::optional<DateTime> fault_confirmed(Program& p, int unit, int entry) {
  if (!valid_flag(unit, entry)) return std::nullopt;
  WaitingFault& w = waiting_fault(p, unit, entry);
  const DateTime now = p.platform.now();
  if (value_text(status_field(p, unit, entry)) == "FLT") {
    w.waiting = false;
    return now;
  }
  if (w.waiting) {
    w.waiting = false;
    return w.first_read;
  }
  w.waiting = true;
  w.first_read = now;
  p.link.fault_rereads_left[unit] = kConfirmingReads;
  return std::nullopt;
}

void forget_fault_report(Program& p, int unit, int entry) {
  if (valid_flag(unit, entry)) waiting_fault(p, unit, entry).waiting = false;
}

bool fault_pending(const Program& p, int unit) {
  if (unit < kSwitchUnit || unit > kUnitB) return false;
  const EntryRange flags = fault_entries(unit);
  for (int e = flags.first; e <= flags.last; ++e) {
    if (p.link.waiting_faults[static_cast<std::size_t>(unit * kStatusEntries + e)].waiting) return true;
  }
  return false;
}

int unit_to_confirm_faults(const Program& p) {
  for (int u = kSwitchUnit; u <= kUnitB; ++u) {
    if (p.link.no_comm[u] == 0 && p.link.fault_rereads_left[u] > 0 && fault_pending(p, u)) return u;
  }
  return -1;
}

void fault_confirmation_sent(Program& p, int unit) {
  if (p.link.fault_rereads_left[unit] > 0) --p.link.fault_rereads_left[unit];
}

}  // namespace zeltra
