#include "commands/settings_cmds.h"

#include <array>
#include <string_view>

#include "commands/acquire.h"
#include "state/command_codes.h"
#include "link/frames.h"
#include "screens/refresh.h"
#include "state/edit_copies.h"
#include "state/fields.h"
#include "state/outside_events.h"

namespace zeltra {

namespace {

// Mnemonics by entry: the status page's six selectable entries and the comm/util page's
// eleven, for the switch unit and for a transceiver. nullptr: the entry sends no mnemonic
// of its own (acquisition, CLNA, the entries the switch unit lacks).
constexpr const char* kStatusMnemonics[2][6] = {
    {"ULS_", "ULM_", "DLS_", "DLM_", "ASA_", "ASB_"},
    {"UCF_", "RF_", "UCA_", "DCF_", "DCA_", "SEL_"},
};
constexpr PerUnit<std::array<const char*, kCommEntries>> kCommMnemonics{{{
    {"ASR_", "BR_", "PS_", nullptr, "LM_", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ASA_", "BR_", "PS_", nullptr, "LM_", "RFJ_", "RSW_", "LFE_", "LPE_", "CLNA_", "XFE_"},
    {"ASB_", "BR_", "PS_", nullptr, "LM_", "RFJ_", "RSW_", "LFE_", "LPE_", "CLNA_", "XFE_"},
}}};
constexpr const char* kSingleAddressMnemonic = "AS_";

bool all_digits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

void append_command(Program& p, const char* mnemonic, std::string_view argument) {
  if (mnemonic == nullptr) return;
  append_frame_text(p, mnemonic);
  append_frame_text(p, argument);
}

void status_command(Program& p, Unit unit, int entry, std::string_view value) {
  if (entry < 0 || entry > 5) return;
  append_command(p, kStatusMnemonics[unit == Unit::Switch ? 0 : 1][entry], value);
  p.link.long_reply_timeout = unit != Unit::Switch && entry == 5 ? 1 : 0;  // SEL_
}

void preselect_command(Program& p, Unit unit, int entry, std::string_view value) {
  p.link.long_reply_timeout = 1;
  if (unit != Unit::A && unit != Unit::B) return;
  const int number = entry == 0 ? 1 : entry == 6 ? 2 : 3;
  const char digit[2] = {static_cast<char>('0' + number), '\0'};
  uint8_t& programmed = p.link.preselect_programmed[unit][static_cast<std::size_t>(number - 1)];
  if (value.find('P') != std::string_view::npos) {
    append_command(p, "PGM_", digit);
    programmed = 1;
  } else if (value.find('C') != std::string_view::npos) {
    append_command(p, "CPGM_", digit);
    programmed = 0;
  }
}

// Starts the acquisition that "Acquire Comm? = YES" asks for; anything else goes back to
// "NO " and sends nothing.
void acquire_command(Program& p, Unit unit, FieldDesc& f) {
  if (value_text(f).substr(0, 1) != "Y") {
    set_field_text(f, "NO ");
    redraw_selected_field(p);
    return;
  }
  p.commands.send_handled = 1;
  if (!redundant(p)) {
    acquire_single_unit(p);
  } else if (unit == Unit::Switch) {
    acquire_switch_unit(p);
  } else {
    acquire_unit_via_switch(p);
  }
}

void comm_command(Program& p, Unit unit, int entry, FieldDesc& f) {
  p.link.long_reply_timeout = 0;
  const std::string_view value = value_text(f);
  switch (entry) {
    case 0:
      if (!all_digits(value)) {
        // Not an address: the field shows its old text again and no command goes out.
        restore_selected_field(p);
        return;
      }
      append_command(p, redundant(p) ? kCommMnemonics[unit][0] : kSingleAddressMnemonic, value);
      return;
    case 3:
      acquire_command(p, unit, f);
      return;
    case 9:
      if (value.substr(0, 1) == "C") append_command(p, kCommMnemonics[unit][9], {});
      return;
    default:
      if (entry > 0 && entry < kCommEntries)
        append_command(p, kCommMnemonics[unit][static_cast<std::size_t>(entry)], value);
      return;
  }
}

}  // namespace

void send_edit(Program& p) {
  const ScreenState& s = p.screens;
  const Unit unit = s.sel_unit;
  const int entry = s.sel_entry;
  FieldDesc& f = selected_field(p);
  begin_frame(p, unit);
  switch (s.current_screen) {
    case Screen::Status: status_command(p, unit, entry, value_text(f)); break;
    case Screen::Preselect: preselect_command(p, unit, entry, value_text(f)); break;
    case Screen::CommUtil: comm_command(p, unit, entry, f); break;
    default: break;
  }
  if (p.commands.send_handled) {
    p.commands.send_handled = 0;
    return;
  }
  append_frame_text(p, "\r");
  // A code that no poll decoder reads: a reply that comes after the edit has ended (Esc,
  // the time-out) is then dropped instead of being decoded as the last poll's reply.
  p.link.last_command_code = kSettingCommandCode;
  note_setting_sent(p, unit, {p.commands.saved_field_text, strnlen(p.commands.saved_field_text, kEditBaseSize)},
                    value_text(f));
  transmit_frame(p);
}

}  // namespace zeltra
