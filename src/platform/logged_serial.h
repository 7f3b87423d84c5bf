#pragma once
#include <cstdint>
#include <functional>

#include "platform/serial.h"
#include "platform/traffic_lines.h"
#include "platform/traffic_log.h"

namespace zeltra {

// A serial service that passes everything to another one and writes the traffic to a
// TrafficLog: every frame written, every reply received, the bytes between replies, and
// the port's opening, closing and line settings. Works over the real port and the virtual
// line alike; `unix_ms` is the clock of the stamps.
class LoggedSerial : public SerialService {
 public:
  LoggedSerial(SerialService& inner, TrafficLog& log, std::function<int64_t()> unix_ms);
  ~LoggedSerial() override;

  int open(int com_index) override;
  std::string open_failure_text() const override { return inner_.open_failure_text(); }
  void close() override;
  bool is_open() const override { return inner_.is_open(); }
  bool connected() const override { return inner_.connected(); }
  bool low_latency() const override { return inner_.low_latency(); }
  std::string device_path() const override { return inner_.device_path(); }
  bool traffic_logged() const override { return true; }
  int set_line_parameters(const LineSettings& settings) override;
  int set_baud_rate(long baud) override;
  int set_parity(Parity parity) override;
  LineSettings line_settings() const override { return inner_.line_settings(); }
  void install_receive_notification(ReceiveNotify notify) override;
  int read_byte() override { return inner_.read_byte(); }
  void flush_receive() override { inner_.flush_receive(); }
  void flush_transmit() override { inner_.flush_transmit(); }
  void receive_discard(bool on) override { inner_.receive_discard(on); }
  void transmit_hold(bool hold) override { inner_.transmit_hold(hold); }
  void set_rts(bool raised) override { inner_.set_rts(raised); }
  void write(const uint8_t* data, std::size_t length) override;
  bool transmitter_empty() override { return inner_.transmitter_empty(); }
  int start_countdown(int32_t* count, TimerNotify notify) override {
    return inner_.start_countdown(count, std::move(notify));
  }
  int start_countdown(int32_t* count) override { return inner_.start_countdown(count); }
  void cancel_timer(int handle) override { inner_.cancel_timer(handle); }
  void release_timers() override { inner_.release_timers(); }
  void wait_ticks(int n) override { inner_.wait_ticks(n); }
  void service() override { inner_.service(); }
  int wait_fd() const override { return inner_.wait_fd(); }
  int64_t next_tick_due_us() const override { return inner_.next_tick_due_us(); }

 private:
  void note_settings(const LineSettings& before, int status);

  SerialService& inner_;
  std::function<int64_t()> unix_ms_;
  TrafficLines lines_;
  ReceiveNotify notify_;
  int com_ = -1;  // the port last opened, for the loss and reopening lines
};

// "9600 7E2"
std::string line_settings_text(const LineSettings& s);

}  // namespace zeltra
