#include "link/replies.h"

#include <cstring>

#include "link/decoders.h"
#include "screens/refresh.h"
#include "state/fields.h"

namespace zeltra {

namespace {

void empty_reply_buffer(Program& p) {
  p.core.reply_buffer[0] = '\0';
  p.core.reply_write_pos = 0;
}

void empty_tx_buffer(Program& p) { p.link.tx_buffer[0] = '\0'; }

// The decode copy: the whole reply, cut to tx_buffer's size.
void make_decode_copy(Program& p) {
  const std::size_t len = strnlen(p.core.reply_buffer, kReplyBufferSize);
  const std::size_t n = len < kTxBufferSize - 1 ? len : kTxBufferSize - 1;
  std::memcpy(p.link.tx_buffer, p.core.reply_buffer, n);
  p.link.tx_buffer[n] = '\0';
}

int status_column(Program& p) { return p.core.polled_unit == 1 ? 1 : 2; }

void decode_poll_reply(Program& p) {
  switch (p.link.last_command_code) {
    case 1: decode_switch_id(p); break;
    case 2: decode_switch_operating(p); refresh_status_values(p, 0); break;
    case 3: decode_switch_monitor(p); refresh_status_values(p, 0); break;
    case 4: decode_switch_faults(p); refresh_status_values(p, 0); break;
    case 5: decode_unit_id_a(p); break;
    case 9: decode_unit_id_b(p); break;
    case 6:
    case 10: decode_unit_operating(p); refresh_status_values(p, status_column(p)); break;
    case 7:
    case 11: decode_unit_monitor(p); refresh_status_values(p, status_column(p)); break;
    case 8:
    case 12: decode_unit_faults(p); refresh_status_values(p, status_column(p)); break;
    // Pre-select, comm/util and programmed-pre-select replies (21, 22, 31-46, 50, 51,
    // 60, 61, 70, 71, 80, 81) have no decoder here: they only unlock and empty.
    default: break;
  }
}

}  // namespace

void dispatch_reply(Program& p) {
  if (p.screens.current_screen == 4) {
    empty_reply_buffer(p);
    return;
  }
  if (p.commands.field_edit_active) {
    empty_reply_buffer(p);
    empty_tx_buffer(p);
    return;
  }
  make_decode_copy(p);
  decode_poll_reply(p);
  p.link.key_lock = 0;
  empty_tx_buffer(p);
  empty_reply_buffer(p);
}

}  // namespace zeltra
