#include "link/replies.h"

#include <cstring>

#include "link/decoders.h"
#include "link/reception.h"
#include "screens/refresh.h"
#include "state/fields.h"

namespace zeltra {

namespace {

void empty_tx_buffer(Program& p) { p.link.tx_buffer[0] = '\0'; }

// The decode copy: the whole reply, cut to tx_buffer's size.
void make_decode_copy(Program& p) {
  const std::size_t len = strnlen(p.core.reply_buffer, kReplyBufferSize);
  const std::size_t n = len < kTxBufferSize - 1 ? len : kTxBufferSize - 1;
  std::memcpy(p.link.tx_buffer, p.core.reply_buffer, n);
  p.link.tx_buffer[n] = '\0';
}

// The column that a decoded poll reply redraws afterwards.
enum class Redraw { None, StatusSwitch, StatusUnit, PreselectUnit, CommUnit, CommUnitOnCommPage };

struct Route {
  int code;  // last_command_code of the poll answered
  void (*decode)(Program&);
  Redraw redraw;
};

constexpr Route kRoutes[] = {
    {1, decode_switch_id, Redraw::None},
    {2, decode_switch_operating, Redraw::StatusSwitch},
    {3, decode_switch_monitor, Redraw::StatusSwitch},
    {4, decode_switch_faults, Redraw::StatusSwitch},
    {5, decode_unit_id_a, Redraw::None},
    {9, decode_unit_id_b, Redraw::None},
    {6, decode_unit_operating, Redraw::StatusUnit},
    {10, decode_unit_operating, Redraw::StatusUnit},
    {7, decode_unit_monitor, Redraw::StatusUnit},
    {11, decode_unit_monitor, Redraw::StatusUnit},
    {8, decode_unit_faults, Redraw::StatusUnit},
    {12, decode_unit_faults, Redraw::StatusUnit},
    {21, decode_preselects, Redraw::PreselectUnit},
    {22, decode_preselects, Redraw::PreselectUnit},
    {31, decode_address, Redraw::CommUnit},
    {35, decode_address, Redraw::CommUnit},
    {41, decode_address, Redraw::CommUnit},
    {32, decode_baud, Redraw::CommUnit},
    {36, decode_baud, Redraw::CommUnit},
    {42, decode_baud, Redraw::CommUnit},
    {33, decode_parity, Redraw::CommUnit},
    {37, decode_parity, Redraw::CommUnit},
    {43, decode_parity, Redraw::CommUnit},
    // The lock is also polled from the status page; the comm/util column is drawn only
    // while that page shows.
    {34, decode_lock, Redraw::CommUnitOnCommPage},
    {38, decode_lock, Redraw::CommUnitOnCommPage},
    {44, decode_lock, Redraw::CommUnitOnCommPage},
    {39, decode_rfj, Redraw::CommUnit},
    {45, decode_rfj, Redraw::CommUnit},
    {80, decode_rsw, Redraw::CommUnit},
    {81, decode_rsw, Redraw::CommUnit},
    {40, decode_lfe, Redraw::CommUnit},
    {46, decode_lfe, Redraw::CommUnit},
    {70, decode_lpe, Redraw::CommUnit},
    {71, decode_lpe, Redraw::CommUnit},
    {60, decode_xfe, Redraw::CommUnit},
    {61, decode_xfe, Redraw::CommUnit},
    // Sets the transceiver's preselect_programmed flags only: no field, no redraw.
    {50, decode_programmed, Redraw::None},
    {51, decode_programmed, Redraw::None},
};

void redraw(Program& p, Redraw r) {
  const int unit = p.core.polled_unit;
  const int transceiver = unit == kUnitA ? kUnitA : kUnitB;
  switch (r) {
    case Redraw::None: break;
    case Redraw::StatusSwitch: refresh_status_values(p, 0); break;
    case Redraw::StatusUnit: refresh_status_values(p, transceiver); break;
    case Redraw::PreselectUnit: refresh_preselect_values(p, transceiver); break;
    case Redraw::CommUnit: refresh_comm_values(p, unit == kSwitchUnit ? kSwitchUnit : transceiver); break;
    case Redraw::CommUnitOnCommPage:
      if (p.screens.current_screen == kCommScreen && unit <= kUnitB) refresh_comm_values(p, unit);
      break;
  }
}

// Codes without a route only unlock and empty.
void decode_poll_reply(Program& p) {
  for (const Route& r : kRoutes) {
    if (r.code != p.link.last_command_code) continue;
    r.decode(p);
    redraw(p, r.redraw);
    return;
  }
}

}  // namespace

void dispatch_reply(Program& p) {
  if (p.screens.current_screen == kTerminalScreen) {
    empty_reply_buffer(p.core);
    return;
  }
  if (p.commands.field_edit_active) {
    empty_reply_buffer(p.core);
    empty_tx_buffer(p);
    return;
  }
  make_decode_copy(p);
  decode_poll_reply(p);
  p.link.key_lock = 0;
  empty_tx_buffer(p);
  empty_reply_buffer(p.core);
}

}  // namespace zeltra
