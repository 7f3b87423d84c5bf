#include "core/fault_watch.h"

#include <optional>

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
int64_t last_asked(const Program& p, Unit unit) {
  return p.link.no_comm[unit] ? p.link.identity_asked_us[unit] : p.link.faults_read_us[unit];
}

// The watched unit asked longest ago, if any. A silent unit waits for the watch only on a
// page without polls of its own: the pre-select and comm/util pages ask for its
// identification themselves.
std::optional<Unit> least_recently_asked_unit(const Program& p) {
  const bool own_polls = is_field_page(p.screens.current_screen);
  std::optional<Unit> unit;
  for (Unit u : units_on_line(p)) {
    if (p.link.no_comm[u] && own_polls) continue;
    if (!unit || last_asked(p, u) < last_asked(p, *unit)) unit = u;
  }
  return unit;
}

}  // namespace

bool run_fault_watch(Program& p) {
  const Screen screen = p.screens.current_screen;
  if (screen == Screen::None) return false;
  if (const std::optional<Unit> confirming = unit_to_confirm_faults(p)) {
    watch_unit_faults(p, *confirming);
    fault_confirmation_sent(p, *confirming);
    return true;
  }
  if (screen == Screen::Status) return false;
  const std::optional<Unit> unit = least_recently_asked_unit(p);
  if (!unit) return false;
  if (p.platform.monotonic_us() - last_asked(p, *unit) < p.core.fault_watch_interval_us) return false;
  if (p.link.no_comm[*unit]) {
    watch_unit_identity(p, *unit);
  } else {
    watch_unit_faults(p, *unit);
  }
  return true;
}

int64_t fault_watch_due_us(const Program& p) {
  const Screen screen = p.screens.current_screen;
  if (screen == Screen::None || p.link.command_outstanding || p.commands.field_edit_active) {
    return INT64_MAX;
  }
  if (unit_to_confirm_faults(p)) return 0;
  if (screen == Screen::Status) return INT64_MAX;
  const std::optional<Unit> unit = least_recently_asked_unit(p);
  if (!unit) return INT64_MAX;
  const int64_t asked = last_asked(p, *unit);
  const int64_t interval = p.core.fault_watch_interval_us;
  return interval > INT64_MAX - asked ? INT64_MAX : asked + interval;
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
  if (command != nullptr && command->unit) mark_unit_silent(p, *command->unit);
}

}  // namespace zeltra
