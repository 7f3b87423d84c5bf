#include "link/polls.h"

#include <cstring>
#include <string_view>

#include "link/frames.h"
#include "screens/console.h"
#include "screens/cursor_pause.h"
#include "state/fields.h"

namespace zeltra {

namespace {

constexpr int kSwitchLastStep = 5;
constexpr int kUnitStatusLastStep = 6;
constexpr int kUnitCommLastStep = 10;

uint8_t& step_of(Program& p, int unit) {
  if (unit == kSwitchUnit) return p.link.switch_step;
  return unit == kUnitA ? p.link.unit_a_step : p.link.unit_b_step;
}

uint8_t& extra_pending_of(Program& p, int unit) {
  return unit == kUnitA ? p.link.unit_a_extra_pending : p.link.unit_b_extra_pending;
}

// Moves the unit's counter for a counting sequence and returns the new step.
int advance_step(Program& p, int unit, int last_step) {
  uint8_t& s = step_of(p, unit);
  if (p.link.no_comm[unit]) {
    s = 1;
  } else if (s >= last_step) {
    s = 2;  // identification is not repeated while the unit answers
  } else {
    ++s;
  }
  return s;
}

void close_slot(Program& p, int unit) {
  CoreState& c = p.core;
  switch (unit) {
    case 0: c.switch_slot_done = 1; c.unit_a_slot_done = 0; break;
    case 1: c.unit_a_slot_done = 1; c.unit_b_slot_done = 0; break;
    default: c.unit_b_slot_done = 1; c.switch_slot_done = 0; break;
  }
}

void open_next_only(Program& p, int unit) {
  CoreState& c = p.core;
  switch (unit) {
    case 0: c.unit_a_slot_done = 0; break;
    case 1: c.unit_b_slot_done = 0; break;
    default: c.switch_slot_done = 0; break;
  }
}

void first_pass_rule(Program& p, int unit) {
  if (p.link.first_pass) {
    p.link.first_pass = 0;
    open_next_only(p, unit);
  } else {
    close_slot(p, unit);
  }
}

// Hold rule: an edit of one of the unit's fields stops the sequence at step 1.
bool held(Program& p, int unit) {
  if (!p.commands.edit_hold[unit]) return false;
  step_of(p, unit) = 1;
  return true;
}

void send(Program& p, int unit, int code, std::string_view mnemonic, bool long_timeout = false) {
  p.link.last_command_code = code;
  send_command(p, unit, mnemonic, long_timeout);
}

void start_call(Program& p, int screen) {
  p.link.reply_screen = screen;
  p.link.key_lock = 1;
}

std::string_view address_text(Program& p, int unit) {
  const FieldDesc& f = comm_field(p, unit, 0);
  return {f.value, strnlen(f.value, sizeof f.value)};
}

bool duplicate_address(Program& p, int unit) {
  const int other = unit == kUnitA ? kUnitB : kUnitA;
  const std::string_view own = address_text(p, unit);
  if (own != address_text(p, 0) && own != address_text(p, other)) return false;
  write_at_keeping_cursor(p, 2, unit == kUnitA ? 37 : 63, "Duplicate Address",
                          p.core.colours.alarm_colour);
  p.link.no_comm[unit] = 1;
  close_slot(p, unit);
  return true;
}

// Command codes of a transceiver: [Unit A, Unit B].
struct UnitCodes {
  int et, pacos, pacms, pacfs, sel, as, br, ps, lm, rfj, lfe, pgm, xfe, lpe, rsw;
};
constexpr UnitCodes kUnitCodes[2] = {
    {5, 6, 7, 8, 21, 35, 36, 37, 38, 39, 40, 50, 60, 70, 80},
    {9, 10, 11, 12, 22, 41, 42, 43, 44, 45, 46, 51, 61, 71, 81},
};
const UnitCodes& codes_of(int unit) { return kUnitCodes[unit == kUnitA ? 0 : 1]; }

void poll_unit_status(Program& p, int unit) {
  if (duplicate_address(p, unit)) return;
  const UnitCodes& k = codes_of(unit);
  const int step = advance_step(p, unit, kUnitStatusLastStep);
  start_call(p, kStatusScreen);
  switch (step) {
    case 1:
      send(p, unit, k.et, "ET_");
      close_slot(p, unit);
      break;
    case 2:
      if (!held(p, unit)) send(p, unit, k.pacos, "PACOS_");
      break;
    case 3:
      send(p, unit, k.pacms, "PACMS_");
      break;
    case 4:
      if (extra_pending_of(p, unit)) send(p, unit, k.lm, "LM_");
      break;
    case 5:
      if (extra_pending_of(p, unit)) {
        send(p, unit, k.pgm, "PGM_");
        extra_pending_of(p, unit) = 0;
      }
      break;
    default:
      send(p, unit, k.pacfs, "PACFS_");
      close_slot(p, unit);
      break;
  }
}

void poll_unit_preselect(Program& p, int unit) {
  const UnitCodes& k = codes_of(unit);
  uint8_t& s = step_of(p, unit);
  s = p.link.no_comm[unit] ? 1 : 2;
  start_call(p, kPreselectScreen);
  if (s == 1) {
    send(p, unit, k.et, "ET_");
  } else {
    send(p, unit, k.sel, "SEL_", true);
  }
  close_slot(p, unit);
}

void poll_unit_comm(Program& p, int unit) {
  const UnitCodes& k = codes_of(unit);
  const int step = advance_step(p, unit, kUnitCommLastStep);
  start_call(p, kCommScreen);
  if (step == 1) {
    send(p, unit, k.et, "ET_");
    first_pass_rule(p, unit);
    return;
  }
  if (held(p, unit)) {
    if (step == kUnitCommLastStep) close_slot(p, unit);
    return;
  }
  switch (step) {
    case 2: send(p, unit, k.as, "AS_"); break;
    case 3: send(p, unit, k.br, "BR_"); break;
    case 4: send(p, unit, k.ps, "PS_"); break;
    case 5: send(p, unit, k.lm, "LM_"); break;
    case 6: send(p, unit, k.rfj, "RFJ_"); break;
    case 7: send(p, unit, k.rsw, "RSW_"); break;
    case 8: send(p, unit, k.lfe, "LFE_"); break;
    case 9: send(p, unit, k.lpe, "LPE_"); break;
    default:
      send(p, unit, k.xfe, "XFE_");
      close_slot(p, unit);
      break;
  }
}

}  // namespace

void poll_switch_status(Program& p) {
  const int step = advance_step(p, 0, kSwitchLastStep);
  start_call(p, kStatusScreen);
  switch (step) {
    case 1:
      send(p, 0, 1, "ET_", true);
      first_pass_rule(p, 0);
      break;
    case 2:
      if (!held(p, 0)) send(p, 0, 2, "PACOS_");
      break;
    case 3:
      send(p, 0, 3, "PACMS_");
      break;
    case 4:
      if (p.link.switch_lm_pending) {
        send(p, 0, 34, "LM_");
        p.link.switch_lm_pending = 0;
      }
      break;
    default:
      send(p, 0, 4, "PACFS_");
      close_slot(p, 0);
      break;
  }
}

void poll_unit_a_status(Program& p) { poll_unit_status(p, 1); }
void poll_unit_b_status(Program& p) { poll_unit_status(p, 2); }
void poll_unit_a_preselect(Program& p) { poll_unit_preselect(p, 1); }
void poll_unit_b_preselect(Program& p) { poll_unit_preselect(p, 2); }

void poll_switch_comm(Program& p) {
  const int step = advance_step(p, 0, kSwitchLastStep);
  start_call(p, kCommScreen);
  if (step == 1) {
    send(p, 0, 1, "ET_", true);
    first_pass_rule(p, 0);
    return;
  }
  if (held(p, 0)) {
    if (step == kSwitchLastStep) close_slot(p, 0);
    return;
  }
  switch (step) {
    case 2: send(p, 0, 31, "ASR_"); break;
    case 3: send(p, 0, 32, "BR_"); break;
    case 4: send(p, 0, 33, "PS_"); break;
    default:
      send(p, 0, 34, "LM_");
      close_slot(p, 0);
      break;
  }
}

void poll_unit_a_comm(Program& p) { poll_unit_comm(p, 1); }
void poll_unit_b_comm(Program& p) { poll_unit_comm(p, 2); }

// Re-reads run only on the status screen: elsewhere their replies would be dropped and the
// last call would leave the keyboard locked with nothing outstanding to unlock it. A pending
// request waits until the status screen is back.
void reread_faults(Program& p) {
  if (p.screens.current_screen != kStatusScreen) return;
  start_call(p, kStatusScreen);
  const int step = ++p.link.fault_reread_step;
  switch (step) {
    case 1:
      if (!p.link.no_comm[kSwitchUnit]) {
        p.core.polled_unit = kSwitchUnit;
        send(p, 0, 4, "PACFS_");
      }
      break;
    case 2:
      if (!p.link.no_comm[kUnitB]) {
        p.core.polled_unit = kUnitB;
        send(p, 2, 12, "PACFS_");
      }
      break;
    case 3:
      if (!p.link.no_comm[kUnitA]) {
        p.core.polled_unit = kUnitA;
        send(p, 1, 8, "PACFS_");
      }
      break;
    default:
      p.link.fault_reread_step = redundant(p) ? 0 : 2;
      p.link.fault_reread_request = 0;
      break;
  }
}

void reread_operating_status(Program& p) {
  if (p.screens.current_screen != kStatusScreen) return;
  blinking_cursor_pause(p);
  start_call(p, kStatusScreen);
  if (p.link.status_reread_request == 1) {
    p.core.polled_unit = kUnitA;
    send(p, 1, 6, "PACOS_");
  } else {
    p.core.polled_unit = kUnitB;
    send(p, 2, 10, "PACOS_");
  }
  p.link.status_reread_request = 0;
}

void restart_poll_cycle(Program& p) {
  p.link.switch_step = 1;
  p.link.unit_a_step = 1;
  p.link.unit_b_step = 1;
  p.core.unit_a_slot_done = 1;
  p.core.unit_b_slot_done = 1;
  p.core.switch_slot_done = 0;
  p.core.tick_counter = 0;
}

}  // namespace zeltra
