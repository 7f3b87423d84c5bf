#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/serial.h"
#include "platform/tick_timers.h"

namespace zeltra {

// The serial service over a real tty. All "interrupt" work runs in service(): bytes are read
// non-blocking and handed to the receive notification, queued bytes are pushed to the
// device, due timer ticks run. A device that goes away (a USB adapter pulled) is reopened at
// the same path about once a second, with the line settings restored.
class PosixSerial : public SerialService {
 public:
  explicit PosixSerial(std::function<void(int64_t deadline_us)> idle);
  ~PosixSerial() override;

  int open(int com_index) override;
  std::string open_failure_text() const override { return failure_text_; }
  void close() override;
  bool is_open() const override { return open_; }

  int set_line_parameters(const LineSettings& settings) override;
  int set_baud_rate(long baud) override;
  int set_parity(Parity parity) override;
  LineSettings line_settings() const override { return settings_; }

  void install_receive_notification(ReceiveNotify notify) override;
  int read_byte() override;
  void flush_receive() override;
  void flush_transmit() override;
  void receive_discard(bool on) override;
  void transmit_hold(bool hold) override;
  void set_rts(bool raised) override;
  void write(const uint8_t* data, std::size_t length) override;
  bool transmitter_empty() override;

  int start_countdown(int32_t* count, TimerNotify notify) override;
  int start_countdown(int32_t* count) override;
  void cancel_timer(int handle) override;
  void release_timers() override;
  void wait_ticks(int n) override;

  void service() override;
  int wait_fd() const override { return fd_; }
  int64_t next_tick_due_us() const override;

  // The device path of the open port ("" when none).
  const std::string& device_path() const { return path_; }
  // True while the device has gone away and is being retried.
  bool device_lost() const { return open_ && fd_ < 0; }

 private:
  int open_device(bool first_open);
  int apply_settings(const LineSettings& s);
  void release_device();
  void lose_device();
  void try_reopen(int64_t now);
  void read_input();
  // Waits through the platform's idle; sleeps on the device when that returns at once.
  void wait_until(int64_t deadline_us, short events);
  void push_output();

  std::function<void(int64_t)> idle_;
  TickTimers timers_;
  ReceiveNotify notify_;
  std::deque<uint8_t> rx_;
  std::deque<uint8_t> tx_;
  LineSettings settings_;
  std::string path_;
  std::string lock_path_;
  std::string failure_text_;
  int fd_ = -1;
  int com_ = -1;
  bool open_ = false;
  bool exclusive_ = false;  // TIOCEXCL is ours to clear
  bool discard_ = false;
  bool hold_ = false;
  bool rts_ = true;
  int64_t next_retry_us_ = INT64_MAX;
  int in_service_ = 0;
};

}  // namespace zeltra
