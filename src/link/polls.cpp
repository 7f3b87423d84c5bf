/*
 * Sends the polls that keep the status, pre-select and comm/util pages current, at most one
 * command per call. A page poll moves the unit's step counter, notes the screen its reply belongs
 * to, locks the keyboard and sends what that step asks for. The done flags in CoreState pass the
 * turn from the switch unit to A, to B and back again. Fault and operating-status re-reads and the
 * watch polls stand outside that cycle: they set polled_unit themselves and leave steps and slots
 * alone. note_poll_answered feeds back whether replies come, which decides if a unit without
 * identification still gets its status polls.
 */
#include "link/polls.h"

#include <cstring>
#include <span>
#include <string_view>
#include <utility>

#include "link/frames.h"
#include "link/identification.h"
#include "screens/cursor_pause.h"
#include "screens/refresh.h"
#include "screens/unit_header.h"
#include "state/command_codes.h"
#include "state/fields.h"

namespace zeltra {

namespace {

// These must equal the step that the default branch of each status switch stands for, since that
// branch closes the slot.
constexpr int kSwitchLastStep = 5;
constexpr int kUnitStatusLastStep = 6;

// Returns a reference, so callers move the counter by assigning to the result.
uint8_t& step_of(Program& p, Unit unit) {
  if (unit == Unit::Switch) return p.link.switch_step;
  return unit == Unit::A ? p.link.unit_a_step : p.link.unit_b_step;
}

// Only for the transceivers: any unit but A gets B's flag. The switch unit has switch_lm_pending
// instead.
uint8_t& extra_pending_of(Program& p, Unit unit) {
  return unit == Unit::A ? p.link.unit_a_extra_pending : p.link.unit_b_extra_pending;
}

// The identification is asked for while the unit has none, and once more while a different
// one waits for its second reply.
bool identification_wanted(const Program& p, Unit unit) {
  return p.link.no_comm[unit] != 0 || identification_unconfirmed(p, unit);
}

bool answered_lately(const Program& p, Unit unit) { return p.link.polls_answered[unit] != 0; }

// Moves the unit's counter for a counting sequence and returns the new step.
int advance_step(Program& p, Unit unit, int last_step) {
  uint8_t& s = step_of(p, unit);
  // While the identification is wanted the counter stays at 1, unless status_follows_id lets this
  // slot go on to step 2 and beyond. A counter at 0 also gives 1, which is how reread_everything
  // gets one identification from a unit that answers.
  if (identification_wanted(p, unit) && !p.link.status_follows_id[unit]) {
    s = 1;
  } else if (s >= last_step) {
    s = 2;  // identification is not repeated while the unit answers
  } else {
    ++s;
  }
  return s;
}

// Marks the unit's turn as done and opens the next one. Clearing status_follows_id makes the
// unit's next slot begin with the identification again if it is still wanted.
void close_slot(Program& p, Unit unit) {
  p.link.status_follows_id[unit] = false;
  CoreState& c = p.core;
  switch (unit) {
    case Unit::Switch: c.switch_slot_done = 1; c.unit_a_slot_done = 0; break;
    case Unit::A: c.unit_a_slot_done = 1; c.unit_b_slot_done = 0; break;
    case Unit::B: c.unit_b_slot_done = 1; c.switch_slot_done = 0; break;
  }
}

// Unlike close_slot, this leaves the unit's own done flag and status_follows_id as they were.
void open_next_only(Program& p, Unit unit) {
  CoreState& c = p.core;
  switch (unit) {
    case Unit::Switch: c.unit_a_slot_done = 0; break;
    case Unit::A: c.unit_b_slot_done = 0; break;
    case Unit::B: c.switch_slot_done = 0; break;
  }
}

// The flag is shared by the units: the first identification to come through here uses it up, and
// later ones close their slot normally.
void first_pass_rule(Program& p, Unit unit) {
  if (p.link.first_pass) {
    p.link.first_pass = 0;
    open_next_only(p, unit);
  } else {
    close_slot(p, unit);
  }
}

// Hold rule: an edit of one of the unit's fields stops the sequence at step 1.
bool held(Program& p, Unit unit) {
  if (!p.commands.edit_hold[unit]) return false;
  // From 1 the next advance gives 2, so during the hold the calls keep landing on the first poll
  // after the identification and send nothing; after it the sequence resumes there. If the
  // identification is wanted, it goes out instead.
  step_of(p, unit) = 1;
  return true;
}

// Sends a poll; its code and its reply time-out come from the command table.
void send(Program& p, Unit unit, std::string_view mnemonic) {
  const int code = command_code(unit, mnemonic);
  const CommandInfo* command = command_info(code);
  // The reply handlers look up the expected form and the decoder by this code, so it must name the
  // command sent last.
  p.link.last_command_code = code;
  if (mnemonic == "PACFS_") p.link.faults_read_us[unit] = p.platform.monotonic_us();
  send_command(p, unit, mnemonic, command != nullptr && command->long_timeout);
}

void start_call(Program& p, Screen screen) {
  p.link.reply_screen = screen;
  // dispatch_reply and decode_watch_reply release the lock once a poll reply has been handled.
  p.link.key_lock = 1;
}

std::string_view address_text(Program& p, Unit unit) {
  const FieldDesc& f = comm_field(p, unit, 0);
  // The length is capped at the field's size, so a value without a NUL is not read past its end.
  // The view points into the field itself.
  return {f.value, strnlen(f.value, sizeof f.value)};
}

bool duplicate_address(Program& p, Unit unit) {
  const Unit other = unit == Unit::A ? Unit::B : Unit::A;
  const std::string_view own = address_text(p, unit);
  // Addresses are compared as text, not as numbers.
  if (own != address_text(p, Unit::Switch) && own != address_text(p, other)) return false;
  show_duplicate_address(p, unit);
  // The exchange yields the old mark, so the values are redrawn only when the unit goes from
  // communicating to not, not on every poll.
  if (!std::exchange(p.link.no_comm[unit], uint8_t{1})) redraw_unit_values(p, unit);
  close_slot(p, unit);
  return true;
}

void poll_unit_status(Program& p, Unit unit) {
  // Comes before the advance and start_call, so a duplicate address neither moves the step nor
  // locks the keyboard.
  if (duplicate_address(p, unit)) return;
  const int step = advance_step(p, unit, kUnitStatusLastStep);
  start_call(p, Screen::Status);
  switch (step) {
    case 1:
      send(p, unit, "ET_");
      // A unit that answered one of its last two polls keeps the slot open, and its next call goes
      // on to step 2. A silent one gives up its turn after this one poll.
      if (answered_lately(p, unit)) {
        p.link.status_follows_id[unit] = true;
      } else {
        close_slot(p, unit);
      }
      break;
    case 2:
      if (!held(p, unit)) send(p, unit, "PACOS_");
      break;
    case 3:
      send(p, unit, "PACMS_");
      break;
    case 4:
      if (extra_pending_of(p, unit)) send(p, unit, "LM_");
      break;
    case 5:
      if (extra_pending_of(p, unit)) {
        send(p, unit, "PGM_");
        // Steps 4 and 5 share this flag, so it may be cleared only here; cleared at step 4, PGM_
        // would not be sent.
        extra_pending_of(p, unit) = 0;
      }
      break;
    default:
      send(p, unit, "PACFS_");
      close_slot(p, unit);
      break;
  }
}

void poll_unit_preselect(Program& p, Unit unit) {
  uint8_t& s = step_of(p, unit);
  // The step is set outright, not advanced, because a pre-select turn is a single poll and closes
  // its slot at once.
  s = identification_wanted(p, unit) ? 1 : 2;
  start_call(p, Screen::Preselect);
  if (s == 1) {
    send(p, unit, "ET_");
  } else {
    send(p, unit, "SEL_");
  }
  close_slot(p, unit);
}

// The comm/util page's polls after the identification, in the order they go out; the last
// one closes the unit's slot. A new comm/util poll is a mnemonic here (and its row in the
// command table).
constexpr std::string_view kSwitchCommPolls[] = {"ASR_", "BR_", "PS_", "LM_"};
constexpr std::string_view kUnitCommPolls[] = {"AS_",  "BR_",  "PS_",  "LM_", "RFJ_",
                                               "RSW_", "LFE_", "LPE_", "XFE_"};

// Step 1 asks for the identification, steps 2 on send the list in turn.
void poll_comm(Program& p, Unit unit, std::span<const std::string_view> polls) {
  // Step 1 is the identification, so the unit list's nine polls give a last step of 10: step 2
  // sends entry 0 and step 10 entry 8.
  const int last_step = static_cast<int>(polls.size()) + 1;
  const int step = advance_step(p, unit, last_step);
  start_call(p, Screen::CommUtil);
  if (step == 1) {
    send(p, unit, "ET_");
    first_pass_rule(p, unit);
    return;
  }
  if (!held(p, unit)) send(p, unit, polls[static_cast<std::size_t>(step - 2)]);
  if (step == last_step) close_slot(p, unit);
}

}  // namespace

void poll_switch_status(Program& p) {
  const int step = advance_step(p, Unit::Switch, kSwitchLastStep);
  start_call(p, Screen::Status);
  switch (step) {
    case 1:
      send(p, Unit::Switch, "ET_");
      if (answered_lately(p, Unit::Switch)) {
        p.link.status_follows_id[Unit::Switch] = true;
      } else {
        first_pass_rule(p, Unit::Switch);
      }
      break;
    case 2:
      if (!held(p, Unit::Switch)) send(p, Unit::Switch, "PACOS_");
      break;
    case 3:
      send(p, Unit::Switch, "PACMS_");
      break;
    case 4:
      // Without a pending request this call sends nothing, but the step has still moved on.
      if (p.link.switch_lm_pending) {
        send(p, Unit::Switch, "LM_");
        p.link.switch_lm_pending = 0;
      }
      break;
    default:
      send(p, Unit::Switch, "PACFS_");
      close_slot(p, Unit::Switch);
      break;
  }
}

void poll_unit_a_status(Program& p) { poll_unit_status(p, Unit::A); }
void poll_unit_b_status(Program& p) { poll_unit_status(p, Unit::B); }
void poll_unit_a_preselect(Program& p) { poll_unit_preselect(p, Unit::A); }
void poll_unit_b_preselect(Program& p) { poll_unit_preselect(p, Unit::B); }

void poll_switch_comm(Program& p) { poll_comm(p, Unit::Switch, kSwitchCommPolls); }
void poll_unit_a_comm(Program& p) { poll_comm(p, Unit::A, kUnitCommPolls); }
void poll_unit_b_comm(Program& p) { poll_comm(p, Unit::B, kUnitCommPolls); }

// Re-reads run only on the status screen: elsewhere their replies would be dropped and the
// last call would leave the keyboard locked with nothing outstanding to unlock it. A pending
// request waits until the status screen is back.
void reread_faults(Program& p) {
  if (p.screens.current_screen != Screen::Status) return;
  start_call(p, Screen::Status);
  const int step = ++p.link.fault_reread_step;
  switch (step) {
    case 1:
      if (!p.link.no_comm[Unit::Switch]) {
        p.core.polled_unit = Unit::Switch;
        send(p, Unit::Switch, "PACFS_");
      }
      break;
    case 2:
      if (!p.link.no_comm[Unit::B]) {
        p.core.polled_unit = Unit::B;
        send(p, Unit::B, "PACFS_");
      }
      break;
    case 3:
      if (!p.link.no_comm[Unit::A]) {
        p.core.polled_unit = Unit::A;
        send(p, Unit::A, "PACFS_");
      }
      break;
    default:
      // The count is advanced before use, so 0 starts the next round at the switch unit, while 2
      // starts it at step 3, unit A, the only unit asked when there is no redundancy.
      p.link.fault_reread_step = redundant(p) ? 0 : 2;
      p.link.fault_reread_request = 0;
      break;
  }
}

void reread_everything(Program& p) {
  // One step before the first: the next advance sends the identification.
  for (Unit unit : kUnits) step_of(p, unit) = 0;
  const auto reset = [&](Unit unit, EntryRange faults) {
    for (int e = faults.first; e <= faults.last; ++e) {
      FieldDesc& f = status_field(p, unit, e);
      if (std::string_view(f.value) == "N/A") {
        set_field_text(f, "XXX");
        f.shown = 0;
      }
    }
  };
  reset(Unit::A, kUnitFaultEntries);
  if (p.core.config.redundant_flag) {
    reset(Unit::Switch, kSwitchFaultEntries);
    reset(Unit::B, kUnitFaultEntries);
  }
}

void reread_operating_status(Program& p) {
  if (p.screens.current_screen != Screen::Status) return;
  blinking_cursor_pause(p);
  start_call(p, Screen::Status);
  // Without a named unit the request goes to B.
  const Unit unit = p.link.status_reread_request.value_or(Unit::B);
  p.core.polled_unit = unit;
  send(p, unit, "PACOS_");
  p.link.status_reread_request.reset();
}

void watch_unit_faults(Program& p, Unit unit) {
  // Uses the page that is up, since a watch poll may run on any page.
  start_call(p, p.screens.current_screen);
  p.core.polled_unit = unit;
  send(p, unit, "PACFS_");
  p.link.watch_poll_outstanding = true;
}

void watch_unit_identity(Program& p, Unit unit) {
  start_call(p, p.screens.current_screen);
  p.core.polled_unit = unit;
  p.link.identity_asked_us[unit] = p.platform.monotonic_us();
  send(p, unit, "ET_");
  p.link.watch_poll_outstanding = true;
}

void note_poll_answered(Program& p, Unit unit, bool answered) {
  uint8_t& a = p.link.polls_answered[unit];
  // Two bits hold the last two outcomes. From 3 a miss gives 2, which still counts as answered
  // lately; a second miss gives 0.
  a = static_cast<uint8_t>(((a << 1) | (answered ? 1 : 0)) & 3);
  // Any missed poll in a slot kept open after an identification ends that slot, not just a missed
  // ET_.
  if (!answered && std::exchange(p.link.status_follows_id[unit], false)) close_slot(p, unit);
}

void restart_poll_cycle(Program& p) {
  // A mark left over from the old page would let advance_step pass over an identification that is
  // still wanted.
  for (bool& follows : p.link.status_follows_id) follows = false;
  p.link.switch_step = 1;
  p.link.unit_a_step = 1;
  p.link.unit_b_step = 1;
  p.core.unit_a_slot_done = 1;
  p.core.unit_b_slot_done = 1;
  p.core.switch_slot_done = 0;
  p.core.tick_counter = 0;
}

}  // namespace zeltra
