/*
 * Wraps another SerialService and turns its traffic into log records. Calls go on to the inner
 * service, while writes, opens, closes and line changes are also stamped with the clock and handed
 * to the line builder, which passes finished records to the log. Arriving bytes and port losses
 * come in through two notifications installed on the inner service, so the program's own receive
 * handler is kept here and called from the first of them.
 */
#include "platform/logged_serial.h"

#include <string>
#include <utility>

namespace zeltra {

std::string line_settings_text(const LineSettings& s) {
  const char parity = s.parity == Parity::Even ? 'E' : s.parity == Parity::Odd ? 'O' : 'N';
  return std::to_string(s.baud) + ' ' + std::to_string(s.data_bits) + parity +
         std::to_string(s.stop_bits);
}

// Both lambdas capture this object, and the record sink refers to the log, so the inner service
// and the log must outlive it.
LoggedSerial::LoggedSerial(SerialService& inner, TrafficLog& log,
                           std::function<int64_t()> unix_ms)
    : inner_(inner),
      unix_ms_(std::move(unix_ms)),
      lines_([&log](TrafficRecord&& r) { log.add(std::move(r)); }) {
  // Every byte that arrives passes here first, also while the program has no notification.
  inner_.install_receive_notification([this](int port, uint8_t byte) {
    lines_.received(unix_ms_(), byte);
    // With no handler installed the answer is 0, which leaves the byte in the inner service's
    // receive queue for read_byte().
    return notify_ ? notify_(port, byte) : 0;
  });
  inner_.install_port_notification([this](bool connected, const std::string& reason) {
    std::string text = (connected ? "reopened COM" : "lost COM") + std::to_string(com_ + 1);
    text += connected ? ": " + line_settings_text(inner_.line_settings()) : ": " + reason;
    lines_.event(unix_ms_(), std::move(text));
  });
}

// Detaches both notifications before ending the lines, so that no late byte or port event calls
// into an object being destroyed.
LoggedSerial::~LoggedSerial() {
  inner_.install_receive_notification(nullptr);
  inner_.install_port_notification(nullptr);
  lines_.end();
}

int LoggedSerial::open(int com_index) {
  const int status = inner_.open(com_index);
  com_ = com_index;
  std::string text = "open COM" + std::to_string(com_index + 1);
  text += status == serial_status::kOk ? ": " + line_settings_text(inner_.line_settings()) +
                                             (inner_.low_latency() ? ", low latency" : ", driver latency")
                                       : ": status " + std::to_string(status);
  lines_.event(unix_ms_(), std::move(text));
  return status;
}

void LoggedSerial::close() {
  // Read before closing, because afterwards the port no longer counts as open; closing a closed
  // port logs nothing.
  const bool was_open = inner_.is_open();
  inner_.close();
  if (was_open) lines_.event(unix_ms_(), "close");
}

// The program sets the line again at every received byte on some pages; only a change or a
// failure is worth a line, and an event line would cut the reply under way into strays.
void LoggedSerial::note_settings(const LineSettings& before, int status) {
  if (status == serial_status::kOk && inner_.line_settings() == before) return;
  std::string text = "line " + line_settings_text(inner_.line_settings());
  if (status != serial_status::kOk) text += " (status " + std::to_string(status) + ")";
  lines_.event(unix_ms_(), std::move(text));
}

int LoggedSerial::set_line_parameters(const LineSettings& settings) {
  // Copied before the call, since afterwards the inner service reports the new settings and a
  // change could not be told from a repeat.
  const LineSettings before = inner_.line_settings();
  const int status = inner_.set_line_parameters(settings);
  note_settings(before, status);
  return status;
}

int LoggedSerial::set_baud_rate(long baud) {
  const LineSettings before = inner_.line_settings();
  const int status = inner_.set_baud_rate(baud);
  note_settings(before, status);
  return status;
}

int LoggedSerial::set_parity(Parity parity) {
  const LineSettings before = inner_.line_settings();
  const int status = inner_.set_parity(parity);
  note_settings(before, status);
  return status;
}

void LoggedSerial::install_receive_notification(ReceiveNotify notify) {
  notify_ = std::move(notify);
}

void LoggedSerial::write(const uint8_t* data, std::size_t length) {
  // Logged before the inner write, which may itself take in bytes while it waits; the frame thus
  // stands ahead of its reply.
  lines_.sent(unix_ms_(), std::string_view(reinterpret_cast<const char*>(data), length));
  inner_.write(data, length);
}

}  // namespace zeltra
