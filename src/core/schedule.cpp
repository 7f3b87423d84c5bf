#include "core/schedule.h"

#include <algorithm>

#include "core/fault_watch.h"
#include "link/identification.h"
#include "link/polls.h"
#include "screens/poll_markers.h"
#include "screens/refresh.h"
#include "screens/unit_header.h"
#include "state/command_codes.h"
#include "state/outside_events.h"

namespace zeltra {

namespace {

void skip_switch_slot(Program& p) {
  p.core.tick_counter = static_cast<int8_t>(p.core.unit_a_slot_start);
  p.core.switch_slot_done = 1;
  p.core.unit_a_slot_done = 0;
}

// Single configuration: no Unit B slot, so the cycle wraps at the next tick.
void end_cycle_early(Program& p) {
  p.core.tick_counter = static_cast<int8_t>(p.core.cycle_end - 1);
  p.core.unit_b_slot_done = 1;
  p.core.switch_slot_done = 0;
  clear_poll_marker(p, Unit::A);
}

struct ScreenPolls {
  void (*switch_poll)(Program&);  // nullptr: the slot is always skipped
  void (*unit_a_poll)(Program&);
  void (*unit_b_poll)(Program&);
};

const ScreenPolls& polls_of(Screen screen) {
  static const ScreenPolls kStatus{poll_switch_status, poll_unit_a_status, poll_unit_b_status};
  static const ScreenPolls kPreselect{nullptr, poll_unit_a_preselect, poll_unit_b_preselect};
  static const ScreenPolls kComm{poll_switch_comm, poll_unit_a_comm, poll_unit_b_comm};
  return screen == Screen::Status ? kStatus : screen == Screen::Preselect ? kPreselect : kComm;
}

}  // namespace

void set_schedule_thresholds(Program& p) {
  const uint8_t br = p.core.config.user_br;
  const bool fast = br < 4 || br == 6;
  p.core.unit_a_slot_start = fast ? 8 : 12;
  p.core.unit_b_slot_start = fast ? 16 : 24;
  p.core.cycle_end = fast ? 24 : 36;
}

bool run_poll_schedule(Program& p) {
  CoreState& c = p.core;
  LinkState& l = p.link;
  // The re-reads are for the status page; one that waits for it must not hold the other
  // pages' polls.
  const bool on_status_page = p.screens.current_screen == Screen::Status;
  if (on_status_page && l.command_outstanding == 0 && l.status_reread_request) {
    reread_operating_status(p);
    return true;
  }
  if (on_status_page && l.command_outstanding == 0 && l.fault_reread_request == 1) {
    reread_faults(p);
    return true;
  }
  if (l.command_outstanding == 1 || p.commands.field_edit_active) return false;
  if (run_fault_watch(p)) return true;
  const Screen screen = p.screens.current_screen;
  if (!is_field_page(screen)) return false;

  set_schedule_thresholds(p);
  const ScreenPolls& polls = polls_of(screen);
  const int t = c.tick_counter;
  if (t < c.unit_a_slot_start && c.switch_slot_done == 0) {
    c.polled_unit = Unit::Switch;
    if (redundant(p) && polls.switch_poll != nullptr) {
      show_poll_marker(p, Unit::Switch);
      polls.switch_poll(p);
    } else {
      skip_switch_slot(p);
    }
    return true;
  }
  if (t >= c.unit_a_slot_start && c.unit_a_slot_done == 0) {
    c.polled_unit = Unit::A;
    show_poll_marker(p, Unit::A);
    polls.unit_a_poll(p);
    return true;
  }
  if (t >= c.unit_b_slot_start && c.unit_b_slot_done == 0) {
    c.polled_unit = Unit::B;
    if (redundant(p)) {
      show_poll_marker(p, Unit::B);
      polls.unit_b_poll(p);
    } else {
      end_cycle_early(p);
    }
    return true;
  }
  if (t >= c.cycle_end) {
    if (screen == Screen::Status) note_status_cycle_end(p);
    c.tick_counter = 0;
    return true;
  }
  return false;
}

int schedule_ticks_ahead(Program& p) {
  const CoreState& c = p.core;
  const LinkState& l = p.link;
  const bool on_status_page = p.screens.current_screen == Screen::Status;
  if (l.command_outstanding == 0 && on_status_page &&
      (l.status_reread_request || l.fault_reread_request == 1)) {
    return 0;
  }
  if (l.command_outstanding == 1 || p.commands.field_edit_active) return kNoScheduleTick;
  if (!is_field_page(p.screens.current_screen)) return kNoScheduleTick;
  set_schedule_thresholds(p);
  const int t = c.tick_counter;
  if (t < c.unit_a_slot_start && c.switch_slot_done == 0) return 0;
  // The rules that wait for a threshold, as run_poll_schedule tests them; the counter only
  // grows until one of them fires.
  int ahead = c.cycle_end - t;
  if (c.unit_a_slot_done == 0) ahead = std::min(ahead, c.unit_a_slot_start - t);
  if (c.unit_b_slot_done == 0) ahead = std::min(ahead, c.unit_b_slot_start - t);
  return std::max(ahead, 0);
}

void mark_silent_unit(Program& p) {
  const CommandInfo* command = command_info(p.link.last_command_code);
  // A code that names no unit (a frame that is not a poll, or no command yet): nothing to
  // mark.
  if (command == nullptr || !command->unit) return;
  const Unit unit = *command->unit;
  set_schedule_thresholds(p);
  const PerUnit<int> next_slot{
      {p.core.unit_a_slot_start, p.core.unit_b_slot_start, p.core.cycle_end}};
  p.core.tick_counter = static_cast<int8_t>(next_slot[unit]);
  mark_unit_silent(p, unit);
}

void mark_unit_silent(Program& p, Unit unit) {
  note_poll_answered(p, unit, false);
  const bool was_answering = p.link.no_comm[unit] == 0;
  p.link.no_comm[unit] = 1;
  forget_identification(p, unit);
  show_no_communication(p, unit);
  // What the page shows of the unit is now stale: dim.
  if (was_answering) redraw_unit_values(p, unit);
}

}  // namespace zeltra
