#include "link/frames.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "link/reception.h"
#include "state/fields.h"
#include "state/outside_events.h"

namespace zeltra {

namespace {

bool editing_address(Program& p) {
  return p.commands.field_edit_active && p.screens.current_screen == Screen::CommUtil &&
         p.screens.sel_entry == 0;
}

const char* own_address(Program& p, Unit unit) { return comm_field(p, unit, 0).value; }

// A unit address as the equipment reads it: 1 to 255 in decimal digits. Anything else (a
// field that still holds its placeholder, a number too long for it) reaches no unit.
bool is_unit_address(std::string_view text) {
  if (text.empty() || text.size() > 3) return false;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 255;
}


std::string_view saved_text(Program& p) {
  const char* s = p.commands.saved_field_text;
  return {s, strnlen(s, sizeof p.commands.saved_field_text)};
}

}  // namespace

void begin_frame_to(Program& p, std::string_view address) {
  p.link.frame_unaddressable = !is_unit_address(address);
  p.link.tx_buffer[0] = '\0';
  append_frame_text(p, "<");
  append_frame_text(p, address);
  append_frame_text(p, "/");
}

void append_frame_text(Program& p, std::string_view text) {
  char* buf = p.link.tx_buffer;
  const std::size_t used = strnlen(buf, kTxBufferSize - 1);
  const std::size_t room = kTxBufferSize - 1 - used;
  const std::size_t n = text.size() < room ? text.size() : room;
  if (n > 0) std::memcpy(buf + used, text.data(), n);
  buf[used + n] = '\0';
}

void begin_switch_frame(Program& p) {
  if (editing_address(p) && p.screens.sel_unit == Unit::Switch) {
    begin_frame_to(p, saved_text(p));
    return;
  }
  begin_frame_to(p, own_address(p, Unit::Switch));
}

void begin_unit_a_frame(Program& p) {
  if (editing_address(p)) {
    if (redundant(p)) {
      if (p.screens.sel_unit == Unit::A) {
        begin_frame_to(p, own_address(p, Unit::Switch));
        return;
      }
    } else {
      begin_frame_to(p, saved_text(p));
      return;
    }
  }
  begin_frame_to(p, own_address(p, Unit::A));
}

void begin_unit_b_frame(Program& p) {
  if (editing_address(p) && redundant(p) && p.screens.sel_unit == Unit::B) {
    begin_frame_to(p, own_address(p, Unit::Switch));
    return;
  }
  begin_frame_to(p, own_address(p, Unit::B));
}

void begin_frame(Program& p, Unit unit) {
  switch (unit) {
    case Unit::Switch: begin_switch_frame(p); break;
    case Unit::A: begin_unit_a_frame(p); break;
    case Unit::B: begin_unit_b_frame(p); break;
  }
}

int32_t reply_timeout_ticks(uint8_t long_reply_timeout, uint8_t user_br) {
  const bool slow = user_br >= 4;  // 600, 300 and, by its index, 19200
  if (long_reply_timeout) return slow ? 126 : 72;
  return slow ? 72 : 36;
}

void reply_timeout_callback(Program& p, int) { p.core.reply_timed_out = 1; }

int64_t drain_limit_us(const LineSettings& line, std::size_t bytes) {
  const long baud = line.baud > 0 ? line.baud : 9600;
  const int64_t bits = 1 + line.data_bits + (line.parity == Parity::None ? 0 : 1) + line.stop_bits;
  return 2 * static_cast<int64_t>(bytes) * bits * 1'000'000 / baud + 100'000;
}

void transmit_frame(Program& p) {
  p.link.command_outstanding = 1;
  transmit_with_timeout(p, reply_timeout_ticks(p.link.long_reply_timeout, p.core.config.user_br));
}

void transmit_with_timeout(Program& p, int32_t timeout_ticks) {
  SerialPort& s = p.platform.serial();
  p.link.reply_countdown = timeout_ticks;
  s.receive_discard(true);
  s.flush_receive();
  // Bytes collected before this frame went out (line noise, the tail of a dropped reply)
  // belong to no reply of it; left in place they would be glued to the front of its reply.
  if (p.core.reply_complete == 0) empty_reply_buffer(p.core);
  s.transmit_hold(true);
  s.flush_transmit();
  // A frame to no unit address stays off the line; its time-out then shows the unit as
  // not reachable, as for a unit that does not answer.
  const std::size_t frame_length = strnlen(p.link.tx_buffer, kTxBufferSize);
  if (!std::exchange(p.link.frame_unaddressable, false)) {
    s.write(reinterpret_cast<const uint8_t*>(p.link.tx_buffer), frame_length);
    note_frame_sent(p);
  }
  s.set_rts(true);
  s.transmit_hold(false);
  // About one character time at 9600 baud: the wait sleeps between checks instead of
  // spinning. Keys stay unread here, so a waiting key must not cut the sleep short. A
  // transmitter still full after twice the frame's time on the line is held off (flow
  // control, a remote port whose far end reads nothing): the reply's countdown starts
  // anyway, and the unit shows as not answering instead of the program hanging here.
  const int64_t give_up_us =
      p.platform.monotonic_us() + drain_limit_us(s.line_settings(), frame_length);
  while (!s.transmitter_empty() && !p.platform.termination_requested()) {
    const int64_t now = p.platform.monotonic_us();
    if (now >= give_up_us) break;
    p.platform.idle_ignoring_keys(std::min(now + 1000, give_up_us));
  }
  cancel_reply_countdown(p);
  p.link.reply_timer = p.platform.timers().start_countdown(
      &p.link.reply_countdown, [&p](int timer) { reply_timeout_callback(p, timer); });
  s.set_rts(false);
  s.receive_discard(false);
}

void cancel_reply_countdown(Program& p) {
  if (p.link.reply_timer == 0) return;
  p.platform.timers().cancel_timer(p.link.reply_timer);
  p.link.reply_timer = 0;
}

void send_command(Program& p, Unit unit, std::string_view mnemonic, bool long_timeout) {
  begin_frame(p, unit);
  append_frame_text(p, mnemonic);
  append_frame_text(p, "\r");
  p.link.long_reply_timeout = long_timeout ? 1 : 0;
  transmit_frame(p);
}

}  // namespace zeltra
