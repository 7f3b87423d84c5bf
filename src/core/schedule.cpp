#include "core/schedule.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "link/identification.h"
#include "link/polls.h"
#include "screens/console.h"
#include "state/command_codes.h"

namespace zeltra {

namespace {

constexpr std::string_view kMarker = "*Polling*";
constexpr std::string_view kNoMarker = "         ";

// Writes "*Polling*" at row 24, column `col`, blanking the other marker columns of the
// screen, without moving the operator's text cursor.
void show_marker(Program& p, int col) {
  static constexpr int kStatusCols[] = {9, 43, 69};
  static constexpr int kOtherCols[] = {9, 35, 61};
  const int screen = p.screens.current_screen;
  const int* cols = screen == kStatusScreen ? kStatusCols : kOtherCols;
  const int colour = p.core.colours.text_colour;
  for (int i = 0; i < 3; ++i) {
    if (cols[i] == col) continue;
    // The pre-select page has no switch column.
    if (screen == kPreselectScreen && cols[i] == 9) continue;
    write_at_keeping_cursor(p, 24, cols[i], kNoMarker, colour);
  }
  write_at_keeping_cursor(p, 24, col, kMarker, colour);
}

void skip_switch_slot(Program& p) {
  p.core.tick_counter = static_cast<int8_t>(p.core.unit_a_slot_start);
  p.core.switch_slot_done = 1;
  p.core.unit_a_slot_done = 0;
}

// Single configuration: no Unit B slot, so the cycle wraps at the next tick.
void end_cycle_early(Program& p, int marker_col) {
  p.core.tick_counter = static_cast<int8_t>(p.core.cycle_end - 1);
  p.core.unit_b_slot_done = 1;
  p.core.switch_slot_done = 0;
  write_at_keeping_cursor(p, 24, marker_col, kNoMarker, p.core.colours.text_colour);
}

struct ScreenPolls {
  void (*switch_poll)(Program&);  // nullptr: the slot is always skipped
  void (*unit_a_poll)(Program&);
  void (*unit_b_poll)(Program&);
  int switch_col, unit_a_col, unit_b_col;
};

const ScreenPolls& polls_of(int screen) {
  static const ScreenPolls kStatus{poll_switch_status, poll_unit_a_status, poll_unit_b_status,
                                   9, 43, 69};
  static const ScreenPolls kPreselect{nullptr, poll_unit_a_preselect, poll_unit_b_preselect,
                                      9, 35, 61};
  static const ScreenPolls kComm{poll_switch_comm, poll_unit_a_comm, poll_unit_b_comm,
                                 9, 35, 61};
  return screen == kStatusScreen ? kStatus : screen == kPreselectScreen ? kPreselect : kComm;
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
  const bool on_status_page = p.screens.current_screen == kStatusScreen;
  if (on_status_page && l.command_outstanding == 0 && l.status_reread_request != 0) {
    reread_operating_status(p);
    return true;
  }
  if (on_status_page && l.command_outstanding == 0 && l.fault_reread_request == 1) {
    reread_faults(p);
    return true;
  }
  if (l.command_outstanding == 1 || p.commands.field_edit_active) return false;
  const int screen = p.screens.current_screen;
  if (!is_field_page(screen)) return false;

  set_schedule_thresholds(p);
  const ScreenPolls& polls = polls_of(screen);
  const int t = c.tick_counter;
  if (t < c.unit_a_slot_start && c.switch_slot_done == 0) {
    c.polled_unit = kSwitchUnit;
    if (redundant(p) && polls.switch_poll != nullptr) {
      show_marker(p, polls.switch_col);
      polls.switch_poll(p);
    } else {
      skip_switch_slot(p);
    }
    return true;
  }
  if (t >= c.unit_a_slot_start && c.unit_a_slot_done == 0) {
    c.polled_unit = kUnitA;
    show_marker(p, polls.unit_a_col);
    polls.unit_a_poll(p);
    return true;
  }
  if (t >= c.unit_b_slot_start && c.unit_b_slot_done == 0) {
    c.polled_unit = kUnitB;
    if (redundant(p)) {
      show_marker(p, polls.unit_b_col);
      polls.unit_b_poll(p);
    } else {
      end_cycle_early(p, polls.unit_a_col);
    }
    return true;
  }
  if (t >= c.cycle_end) {
    c.tick_counter = 0;
    return true;
  }
  return false;
}

void mark_silent_unit(Program& p) {
  const CommandInfo* command = command_info(p.link.last_command_code);
  // A code that names no unit (a frame that is not a poll, or no command yet): nothing to
  // mark.
  if (command == nullptr || command->unit == kNoUnit) return;
  const int unit = command->unit;
  set_schedule_thresholds(p);

  static constexpr int kColumns[] = {7, 37, 63};
  static constexpr char kText[] = "No Communication ";
  static_assert(sizeof kText <= kUnitIdSize);
  const int next_slot[] = {p.core.unit_a_slot_start, p.core.unit_b_slot_start, p.core.cycle_end};
  p.link.no_comm[unit] = 1;
  forget_identification(p, unit);
  std::copy(std::begin(kText), std::end(kText), p.screens.unit_id_text[unit]);
  p.core.tick_counter = static_cast<int8_t>(next_slot[unit]);
  write_at_keeping_cursor(p, 2, kColumns[unit], kText, p.core.colours.alarm_colour);
}

}  // namespace zeltra
