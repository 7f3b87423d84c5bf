#include "link/replies.h"

#include <cstring>
#include <string_view>

#include "link/confirmation.h"
#include "link/decode_support.h"
#include "link/link_watch.h"
#include "link/reply_forms.h"
#include "link/reply_kinds.h"
#include "link/reception.h"
#include "link/terminal_reply.h"
#include "screens/refresh.h"
#include "state/command_codes.h"
#include "state/fields.h"
#include "state/outside_events.h"

namespace zeltra {

namespace {

void empty_tx_buffer(Program& p) { p.link.tx_buffer[0] = '\0'; }

// A reply without the form its decoder reads is taken as an error reply: nothing changes.
bool has_its_form(Program& p) {
  const CommandInfo* command = command_info(p.link.last_command_code);
  if (command == nullptr) return true;
  const std::string_view frame(p.link.tx_buffer, strnlen(p.link.tx_buffer, sizeof p.link.tx_buffer));
  return echoes_frame_address(reply_text(p), frame) &&
         has_reply_form(reply_text(p), command->mnemonic, reply_kind_info(command->reply).form);
}

void redraw(Program& p, Redraw r) {
  const Unit unit = p.core.polled_unit;
  const Unit transceiver = unit == Unit::A ? Unit::A : Unit::B;
  switch (r) {
    case Redraw::None: break;
    case Redraw::StatusSwitch: refresh_status_values(p, Unit::Switch); break;
    case Redraw::StatusUnit: refresh_status_values(p, transceiver); break;
    case Redraw::PreselectUnit: refresh_preselect_values(p, transceiver); break;
    case Redraw::CommUnit:
      refresh_comm_values(p, unit == Unit::Switch ? Unit::Switch : transceiver);
      break;
    case Redraw::CommUnitOnCommPage:
      if (p.screens.current_screen == Screen::CommUtil) refresh_comm_values(p, unit);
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
  void (*decode)(Program&) = reply_kind_info(command->reply).decode;
  if (decode == nullptr) return;
  decode(p);
  redraw(p, command->redraw);
}

void decode_watch_reply(Program& p) {
  if (has_its_form(p)) {
    decode::make_copy(p);
    if (const CommandInfo* command = command_info(p.link.last_command_code)) {
      if (void (*decode)(Program&) = reply_kind_info(command->reply).decode) decode(p);
      // The status page shows the flags; on any other page they wait for it to be drawn.
      if (p.screens.current_screen == Screen::Status) redraw(p, command->redraw);
    }
  }
  p.link.watch_poll_outstanding = false;
  p.link.key_lock = 0;
  empty_tx_buffer(p);
  empty_reply_buffer(p.core);
}

void dispatch_reply(Program& p) {
  if (p.screens.current_screen == Screen::Terminal) {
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
  if (has_its_form(p)) {
    note_good_reply(p);
    const CommandInfo* command = command_info(p.link.last_command_code);
    if (command != nullptr && command->unit) note_unit_reply(p, *command->unit);
    decode_poll_reply(p);
  } else {
    note_garbled_reply(p);
  }
  p.link.key_lock = 0;
  empty_tx_buffer(p);
  empty_reply_buffer(p.core);
}

}  // namespace zeltra
