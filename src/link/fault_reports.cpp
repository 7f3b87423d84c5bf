#include "link/fault_reports.h"

#include <string_view>

#include "state/fields.h"

namespace zeltra {

namespace {

// A waiting change gets this many reads of its own; a garbled one leaves it waiting.
constexpr uint8_t kConfirmingReads = 3;

bool valid_flag(Unit unit, int entry) { return fault_entries(unit).holds(entry); }

WaitingFlag& waiting_flag(Program& p, Unit unit, int entry) {
  return p.link.waiting_flags[unit][static_cast<std::size_t>(entry)];
}

bool shows_fault(Program& p, Unit unit, int entry) {
  return value_text(status_field(p, unit, entry)) == "FLT";
}

// The reply reports the change that the flag may be waiting for. True when the reply before
// reported it in the same character; otherwise the change waits for the next reply. A change
// that waited already keeps its first read and its reads left, so a character that changes
// from reply to reply (another item of it changing, or the line) costs a read, not a record.
bool second_alike(Program& p, WaitingFlag& w, Unit unit, uint8_t character) {
  if (w.waiting && w.character == character) {
    w.waiting = false;
    return true;
  }
  if (!w.waiting) {
    w.waiting = true;
    w.first_read = p.platform.now();
    p.link.fault_rereads_left[unit] = kConfirmingReads;
  }
  w.character = character;
  return false;
}

}  // namespace

std::optional<DateTime> fault_confirmed(Program& p, Unit unit, int entry, uint8_t character) {
  if (!valid_flag(unit, entry)) return std::nullopt;
  WaitingFlag& w = waiting_flag(p, unit, entry);
  if (shows_fault(p, unit, entry)) {
    w.waiting = false;
    return p.platform.now();
  }
  if (second_alike(p, w, unit, character)) return w.first_read;
  return std::nullopt;
}

bool fault_gone_confirmed(Program& p, Unit unit, int entry, uint8_t character) {
  if (!valid_flag(unit, entry)) return true;
  WaitingFlag& w = waiting_flag(p, unit, entry);
  if (!shows_fault(p, unit, entry)) {
    w.waiting = false;
    return true;
  }
  return second_alike(p, w, unit, character);
}

bool fault_pending(const Program& p, Unit unit) {
  const EntryRange flags = fault_entries(unit);
  for (int e = flags.first; e <= flags.last; ++e) {
    if (p.link.waiting_flags[unit][static_cast<std::size_t>(e)].waiting) return true;
  }
  return false;
}

std::optional<Unit> unit_to_confirm_faults(const Program& p) {
  for (Unit u : kUnits) {
    if (p.link.no_comm[u] == 0 && p.link.fault_rereads_left[u] > 0 && fault_pending(p, u)) return u;
  }
  return std::nullopt;
}

void fault_confirmation_sent(Program& p, Unit unit) {
  if (p.link.fault_rereads_left[unit] > 0) --p.link.fault_rereads_left[unit];
}

}  // namespace zeltra
