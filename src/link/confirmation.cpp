#include "link/confirmation.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "link/address_reports.h"
#include "link/port_settings.h"
#include "link/reception.h"
#include "screens/console.h"
#include "screens/message_line.h"
#include "screens/notice.h"
#include "screens/refresh.h"
#include "screens/selection.h"
#include "state/edit_copies.h"
#include "state/fields.h"
#include "state/line_texts.h"
#include "state/outside_events.h"

namespace zeltra {

namespace {

bool holds(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

std::string_view saved_text(const Program& p) {
  return {p.commands.saved_field_text, strnlen(p.commands.saved_field_text, kEditBaseSize)};
}

// The reply's value (after its first '_', up to its first CR) into edit_buffer, cut to the
// buffer's size.
void take_reply_value(Program& p) {
  const std::string_view reply = reply_text(p);
  const auto underscore = reply.find('_');
  std::string_view value = underscore == std::string_view::npos ? std::string_view{}
                                                                : reply.substr(underscore + 1);
  value = value.substr(0, value.find('\r'));
  copy_text(p.commands.edit_buffer, value.data(), value.size());
  p.commands.edit_ptr = 0;
}

// The value does not fit the field, or the unit answered with an error: a refusal.
bool refused(Program& p) {
  const std::string_view v = edit_text(p);
  return holds(v, '?') || v.size() > static_cast<std::size_t>(selected_field(p).width);
}

void write_in(Program& p, int colour, std::string_view text) {
  Console& console = con(p);
  console.set_text_colour(colour);
  console.write_text(text);
  console.set_text_colour(p.core.colours.text_colour);
}

void accept_value(Program& p) {
  FieldDesc& f = selected_field(p);
  set_field_text(f, edit_text(p));
  f.shown = 0;
  blank_field_for_edit(p);
  write_in(p, p.core.colours.select_colour, edit_text(p));
  cursor_to_field_start(p);
}

// The equipment names its reason; the lock state read at the last LM_ poll may be stale
// (the unit locked or unlocked at its front panel since), so it decides only when the reply
// does not say.
bool refused_as_locked(const Program& p) {
  const std::string_view v = edit_text(p);
  if (v.find("UNIT LOCKED") != std::string_view::npos) return true;
  if (v.find("OUT OF RANGE") != std::string_view::npos) return false;
  const Unit unit = p.screens.sel_unit;
  return p.link.unit_locked[unit] != 0;
}

void reject_value(Program& p) {
  const Unit unit = p.screens.sel_unit;
  const bool locked = refused_as_locked(p);
  note_setting_outcome(p, locked ? "LOCK" : "ERR");
  const int blanks = locked || (redundant(p) && unit == Unit::Switch) ? 7 : 8;
  show_notice(p, blanks, locked ? "LOCK" : "ERR");
  blank_field_for_edit(p);
  const Colours& c = p.core.colours;
  const bool dim = !locked && holds(saved_text(p), '/');
  write_in(p, dim ? c.dim_colour : c.select_colour, saved_text(p));
  copy_text(p.commands.edit_buffer, p.commands.saved_field_text, kEditBaseSize);
  write_back(p);
  load_field(p);
  cursor_to_field_start(p);
}

void confirm_status(Program& p) {
  const Unit unit = p.screens.sel_unit;
  const int entry = p.screens.sel_entry;
  if (unit != Unit::Switch && entry == 0) {
    // A new up-converter frequency turns the transmitter off.
    FieldDesc& rf = status_field(p, unit, 1);
    set_field_text(rf, "OFF");
    rf.shown = 0;
    write_at(p, rf.row, rf.col, "OFF", p.core.colours.select_colour);
  } else if (unit != Unit::Switch && entry == 5) {
    p.link.status_reread_request = unit;
  } else if (unit == Unit::Switch && (entry == 4 || entry == 5)) {
    const Unit transceiver = entry == 4 ? Unit::A : Unit::B;
    FieldDesc& address = comm_field(p, transceiver, 0);
    set_field_text(address, edit_text(p));
    address.shown = 0;
    forget_address_report(p, transceiver);
  }
  accept_value(p);
}

void confirm_preselect(Program& p) {
  FieldDesc& f = selected_field(p);
  set_field_text(f, "NO  ");
  f.shown = 0;
  blank_field_for_edit(p);
  write_in(p, p.core.colours.select_colour, "NO  ");
  cursor_to_field_start(p);
  // The unit's pre-select poll runs next, to show what it now holds.
  CoreState& c = p.core;
  if (p.screens.sel_unit == Unit::A) {
    c.tick_counter = static_cast<int8_t>(c.unit_a_slot_start);
    c.unit_a_slot_done = 0;
    c.switch_slot_done = 1;
    c.unit_b_slot_done = 1;
  } else {
    c.tick_counter = static_cast<int8_t>(c.unit_b_slot_start);
    c.unit_b_slot_done = 0;
    c.switch_slot_done = 1;
    c.unit_a_slot_done = 1;
  }
}

// A unit that is locked and reports a long identification answers RSW and LFE settings
// with two blanks more, for each such unit.
void pad_locked_reply(Program& p) {
  const int entry = p.screens.sel_entry;
  if (entry != 6 && entry != 7) return;
  for (Unit unit : {Unit::A, Unit::B}) {
    const unsigned char sixteenth = static_cast<unsigned char>(p.screens.unit_id_text[unit][15]);
    if (p.link.unit_locked[unit] && sixteenth >= 3 && sixteenth <= 127) {
      std::string padded(edit_text(p));
      padded += "  ";
      copy_text(p.commands.edit_buffer, padded.c_str(), padded.size());
    }
  }
}

// The unit the PC talks to directly: the switch unit, or the single transceiver.
bool pc_talks_to(const Program& p, Unit unit) {
  return redundant(p) ? unit == Unit::Switch : unit == Unit::A;
}

PortChoice present_port(const Program& p) {
  const Config& c = p.core.config;
  return {c.user_addr, c.user_br, c.user_ps};
}

// user_br of a baud-rate text, by its digits.
uint8_t baud_index_by_digits(std::string_view text) {
  if (holds(text, '9')) return holds(text, '2') ? 6 : 0;
  if (holds(text, '8')) return 1;
  if (holds(text, '4')) return 2;
  if (holds(text, '1')) return 3;
  if (holds(text, '6')) return 4;
  return 5;
}

// The rate follows the text the operator entered (the confirmed value is the same word).
void follow_baud_rate(Program& p) {
  const FieldDesc& f = selected_field(p);
  PortChoice port = present_port(p);
  port.user_br = baud_index_by_digits(value_text(f));
  apply_port_settings(p, port);
}

void follow_parity(Program& p, ParityIndex parity) {
  PortChoice port = present_port(p);
  port.user_ps = parity;
  apply_port_settings(p, port);
}

void confirm_comm(Program& p) {
  pad_locked_reply(p);
  if (refused(p)) {
    reject_value(p);
    return;
  }
  const Unit unit = p.screens.sel_unit;
  switch (p.screens.sel_entry) {
    case 0:
      forget_address_report(p, unit);
      // Only the address of the unit on the PC's line is the PC's own setting.
      if (pc_talks_to(p, unit) && !edit_text(p).empty()) {
        PortChoice port = present_port(p);
        port.user_addr = static_cast<int>(std::strtol(p.commands.edit_buffer, nullptr, 10));
        apply_port_settings(p, port);
      }
      break;
    case 1:
      if (pc_talks_to(p, unit)) follow_baud_rate(p);
      break;
    case 2: {
      // Only the protocol's own words: "PS_OD" garbled into "PS_ED" would set a parity that
      // the unit never reported. Such a reply changes nothing.
      const std::optional<ParityIndex> parity = parity_index_of(edit_text(p));
      if (!parity) {
        restore_selected_field(p);
        return;
      }
      if (pc_talks_to(p, unit)) follow_parity(p, *parity);
      break;
    }
    case 4:
      p.link.unit_locked[unit] = edit_text(p).substr(0, 1) == "L";
      break;
    case 9:
      copy_text(p.commands.edit_buffer, "NO ", 3);
      break;
    default:
      break;
  }
  accept_value(p);
}

}  // namespace

void confirm_setting(Program& p) {
  p.core.reply_write_pos = 0;
  take_reply_value(p);
  const Screen screen = p.screens.current_screen;
  if (screen == Screen::CommUtil) {
    confirm_comm(p);
  } else if (screen == Screen::Status || screen == Screen::Preselect) {
    if (refused(p)) {
      reject_value(p);
    } else if (screen == Screen::Status) {
      confirm_status(p);
    } else {
      confirm_preselect(p);
    }
  }
  // A refusal has reported itself already.
  note_setting_outcome(p, "OK");
  load_field(p);
}

}  // namespace zeltra

namespace zeltra {

void setting_not_answered(Program& p) {
  restore_selected_field(p);
  show_message(p, "NO ANSWER " + std::string(label_name(selected_field(p))), p.core.colours.alarm_colour);
}

}  // namespace zeltra
