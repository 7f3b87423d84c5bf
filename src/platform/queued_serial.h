#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <string>

#include "platform/serial.h"
#include "platform/serial_device.h"
#include "platform/serial_tap.h"
#include "platform/tick_timers.h"

namespace zeltra {

// The serial service over any SerialDevice: the receive and transmit queues, the receive
// discard, the transmit hold, RTS, the receive and port notifications, the countdown timers
// and the tap. All "interrupt" work runs in service(): the device's bytes are taken in and
// handed to the tap and the notification, queued bytes go out, due timer ticks run, each in
// time order.
class QueuedSerial : public SerialService {
 public:
  // `now` is the monotonic clock (microseconds); `idle` the platform's wait, used where the
  // service itself must wait (a full transmit queue, wait_ticks); timer ticks count from
  // `tick_origin_us`.
  QueuedSerial(std::unique_ptr<SerialDevice> device, std::function<int64_t()> now,
               std::function<void(int64_t deadline_us)> idle, int64_t tick_origin_us);

  int open(int com_index) override;
  std::string open_failure_text() const override { return failure_text_; }
  void close() override;
  bool is_open() const override { return open_; }
  bool connected() const override { return open_ && device_->connected(); }
  std::string device_path() const override { return open_ ? device_->path() : std::string(); }

  int set_line_parameters(const LineSettings& settings) override;
  int set_baud_rate(long baud) override;
  int set_parity(Parity parity) override;
  LineSettings line_settings() const override { return settings_; }

  void install_receive_notification(ReceiveNotify notify) override;
  void install_port_notification(PortNotify notify) override;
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
  int wait_fd() const override { return device_->fd(); }
  bool low_latency() const override { return device_->low_latency(); }
  int64_t next_tick_due_us() const override;

  void attach_tap(SerialTap* tap) override { tap_ = tap; }
  bool traffic_logged() const override { return tap_ != nullptr; }

 protected:
  SerialDevice& device() { return *device_; }
  bool rts_raised() const { return rts_; }
  int port() const { return open_ ? com_ : -1; }
  // The earliest time at which the device or a running timer has something to do.
  int64_t next_event_us() const;
  // Each byte that write() puts into the transmit queue.
  virtual void queued(uint8_t /*byte*/) {}

 private:
  // Sets the line and tells the tap, which compares with `before`.
  int configure(const LineSettings& before, const LineSettings& settings);
  // Closes without a word to the tap (open() closing an open port first).
  void close_port();
  void port_event(bool connected, const std::string& reason);
  void move_bytes();
  void take_input();
  void push_output();
  // Waits through the platform's idle; sleeps on the device when that returns at once.
  void wait_until(int64_t deadline_us, bool for_output);

  std::unique_ptr<SerialDevice> device_;
  std::function<int64_t()> now_;
  std::function<void(int64_t)> idle_;
  TickTimers timers_;
  ReceiveNotify notify_;
  PortNotify port_notify_;
  SerialTap* tap_ = nullptr;
  std::deque<uint8_t> rx_;
  std::deque<uint8_t> tx_;
  LineSettings settings_;
  std::string failure_text_;
  int com_ = -1;
  bool open_ = false;
  bool discard_ = false;
  bool hold_ = false;
  bool rts_ = false;
  int in_service_ = 0;
};

}  // namespace zeltra
