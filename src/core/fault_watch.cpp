#include "core/fault_watch.h"

#include "core/schedule.h"
#include "link/fault_reports.h"
#include "link/polls.h"
#include "link/replies.h"
#include "screens/fault_page.h"
#include "state/command_codes.h"

namespace zeltra {

namespace {

// When the watch last asked the unit: for its faults, or, while it is silent, for its
// identification.
int64_t last_asked(const Program& p, int unit) {
  return p.link.no_comm[unit] ? p.link.identity_asked_us[unit] : p.link.faults_read_us[unit];
}

// The unit that has waited longest, if it has waited the interval; -1 none. A silent unit
// waits for the watch only on a page without polls of its own: the pre-select and comm/util
// pages ask for its identification themselves.
int most_overdue_unit(Program& p) {
  const int64_t now = p.platform.monotonic_us();
  const bool own_polls = is_field_page(p.screens.current_screen);
  const int first = redundant(p) ? kSwitchUnit : kUnitA;
  const int last = redundant(p) ? kUnitB : kUnitA;
  int due = -1;
  for (int u = first; u <= last; ++u) {
    if (p.link.no_comm[u] && own_polls) continue;
    if (now - last_asked(p, u) < p.core.fault_watch_interval_us) continue;
    if (due < 0 || last_asked(p, u) < last_asked(p, due)) due = u;
  }
  return due;
}

}  // namespace

bool run_fault_watch(Program& p) {
  const Screen screen = p.screens.current_screen;
  if (screen == Screen::None) return false;
  const int confirming = unit_to_confirm_faults(p);
  if (confirming >= 0) {
    watch_unit_faults(p, confirming);
    fault_confirmation_sent(p, confirming);
    return true;
  }
  if (screen == Screen::Status) return false;
  const int unit = most_overdue_unit(p);
  if (unit < 0) return false;
  if (p.link.no_comm[unit]) {
    watch_unit_identity(p, unit);
  } else {
    watch_unit_faults(p, unit);
  }
  return true;
}

void take_watch_reply(Program& p) {
  const std::size_t records = p.screens.fault_log.records.size();
  decode_watch_reply(p);
  if (p.screens.current_screen == Screen::FaultLog && p.screens.fault_log.records.size() != records) {
    show_fault_log_page(p);
  }
}

void watch_poll_timed_out(Program& p) {
  p.link.watch_poll_outstanding = false;
  const CommandInfo* command = command_info(p.link.last_command_code);
  if (command != nullptr && command->unit != kNoUnit) mark_unit_silent(p, command->unit);
}

}  // namespace zeltra
