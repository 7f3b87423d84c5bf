#include "link/replies.h"

#include <cstring>
#include <string_view>

#include "link/confirmation.h"
#include "link/decode_support.h"
#include "link/decoders.h"
#include "link/reply_forms.h"
#include "link/reception.h"
#include "link/terminal_reply.h"
#include "screens/refresh.h"
#include "state/command_codes.h"
#include "state/fields.h"

namespace zeltra {

namespace {

void empty_tx_buffer(Program& p) { p.link.tx_buffer[0] = '\0'; }

// The decoder of what a reply holds.
void (*decoder_of(ReplyKind kind))(Program&) {
  switch (kind) {
    case ReplyKind::None: return nullptr;
    case ReplyKind::SwitchId: return decode_switch_id;
    case ReplyKind::SwitchOperating: return decode_switch_operating;
    case ReplyKind::SwitchMonitor: return decode_switch_monitor;
    case ReplyKind::SwitchFaults: return decode_switch_faults;
    case ReplyKind::UnitIdA: return decode_unit_id_a;
    case ReplyKind::UnitIdB: return decode_unit_id_b;
    case ReplyKind::UnitOperating: return decode_unit_operating;
    case ReplyKind::UnitMonitor: return decode_unit_monitor;
    case ReplyKind::UnitFaults: return decode_unit_faults;
    case ReplyKind::Preselects: return decode_preselects;
    case ReplyKind::Address: return decode_address;
    case ReplyKind::Baud: return decode_baud;
    case ReplyKind::Parity: return decode_parity;
    case ReplyKind::Lock: return decode_lock;
    case ReplyKind::Rfj: return decode_rfj;
    case ReplyKind::Rsw: return decode_rsw;
    case ReplyKind::Lfe: return decode_lfe;
    case ReplyKind::Lpe: return decode_lpe;
    case ReplyKind::Xfe: return decode_xfe;
    case ReplyKind::Programmed: return decode_programmed;
  }
  return nullptr;
}

// A reply without the form its decoder reads is taken as an error reply: nothing changes.
bool has_its_form(Program& p) {
  const CommandInfo* command = command_info(p.link.last_command_code);
  if (command == nullptr) return true;
  return has_reply_form(reply_text(p), command->mnemonic, value_form(command->reply));
}

void redraw(Program& p, Redraw r) {
  const int unit = p.core.polled_unit;
  const int transceiver = unit == kUnitA ? kUnitA : kUnitB;
  switch (r) {
    case Redraw::None: break;
    case Redraw::StatusSwitch: refresh_status_values(p, kSwitchUnit); break;
    case Redraw::StatusUnit: refresh_status_values(p, transceiver); break;
    case Redraw::PreselectUnit: refresh_preselect_values(p, transceiver); break;
    case Redraw::CommUnit:
      refresh_comm_values(p, unit == kSwitchUnit ? kSwitchUnit : transceiver);
      break;
    case Redraw::CommUnitOnCommPage:
      if (p.screens.current_screen == kCommScreen && unit <= kUnitB) refresh_comm_values(p, unit);
      break;
  }
}

}  // namespace

void decode_poll_reply(Program& p) {
  decode::make_copy(p);
  // A reply without a decoder (not a poll's, or one that holds nothing to show) only
  // unlocks and empties.
  const CommandInfo* command = command_info(p.link.last_command_code);
  if (command == nullptr) return;
  void (*decode)(Program&) = decoder_of(command->reply);
  if (decode == nullptr) return;
  decode(p);
  redraw(p, command->redraw);
}

void dispatch_reply(Program& p) {
  if (p.screens.current_screen == kTerminalScreen) {
    dispatch_terminal_reply(p);
    return;
  }
  if (p.commands.field_edit_active) {
    // Only the reply to the setting command confirms the edit; anything else that comes
    // while an edit is open answers no command of this page and is dropped.
    if (p.link.last_command_code == kSettingCommandCode) confirm_setting(p);
    empty_reply_buffer(p.core);
    empty_tx_buffer(p);
    return;
  }
  if (has_its_form(p)) decode_poll_reply(p);
  p.link.key_lock = 0;
  empty_tx_buffer(p);
  empty_reply_buffer(p.core);
}

}  // namespace zeltra
