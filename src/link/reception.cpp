#include "link/reception.h"

#include <cstdlib>
#include <cstring>

namespace zeltra {

std::string_view reply_text(const Program& p) {
  return {p.core.reply_buffer, strnlen(p.core.reply_buffer, kReplyBufferSize)};
}

void store_received_byte(CoreState& c, uint8_t b) {
  if (c.reply_write_pos + 1 >= kReplyBufferSize) {
    // No "]" within a whole buffer: the frame is garbage or lost its end. Dropping the
    // partial reply keeps the buffer bounded and lets the next reply start afresh. Behind a
    // complete reply that still waits for dispatch, the surplus byte goes instead.
    if (c.reply_complete) return;
    c.reply_write_pos = 0;
  }
  c.reply_buffer[c.reply_write_pos] = static_cast<char>(b);
  c.reply_buffer[c.reply_write_pos + 1] = '\0';
  if (b == ']') c.reply_complete = 1;
  ++c.reply_write_pos;
}

void empty_reply_buffer(CoreState& c) {
  c.reply_buffer[0] = '\0';
  c.reply_write_pos = 0;
}

int receive_callback(Program& p, int, uint8_t) {
  p.core.rx_data_flag = 1;
  return 0;
}

void set_line_parameters(Program& p) {
  SerialPort& serial = p.platform.serial();
  const Config& cfg = p.core.config;
  LineSettings s = serial.line_settings();
  switch (cfg.user_ps) {
    case ParityIndex::Even7: s.parity = Parity::Even; s.data_bits = 7; break;
    case ParityIndex::Odd7: s.parity = Parity::Odd; s.data_bits = 7; break;
    case ParityIndex::None8: s.parity = Parity::None; s.data_bits = 8; break;
  }
  // An empty or unreadable baud_text has no rate: the port keeps the one it has.
  const long baud = std::strtol(cfg.baud_text.c_str(), nullptr, 10);
  if (baud > 0) s.baud = baud;
  s.stop_bits = 2;
  serial.set_line_parameters(s);
  install_receive_callback(p);
}

void install_receive_callback(Program& p) {
  p.platform.serial().install_receive_notification(
      [&p](int port, uint8_t byte) { return receive_callback(p, port, byte); });
}

bool drain_received_bytes(Program& p) {
  bool any = false;
  for (;;) {
    const int b = p.platform.serial().read_byte();
    if (b == serial_status::kEmpty || b < 0) return any;
    any = true;
    store_received_byte(p.core, static_cast<uint8_t>(b));
  }
}

}  // namespace zeltra
