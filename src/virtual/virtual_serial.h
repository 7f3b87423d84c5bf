#pragma once
#include <climits>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/serial.h"
#include "platform/serial_peer.h"
#include "platform/tick_timers.h"

namespace zeltra {

// The serial service of the virtual platform: a line to an in-process peer that paces every
// byte at 11 bit times of its sender's baud rate. PC bytes leave one after another and reach
// the peer with the PC's full line settings; peer bytes reach the PC 11 bit times after the
// peer started them, masked to 7 bits when the PC runs 7 data bits. Timers tick on the
// virtual clock (origin 0).
class VirtualSerial : public SerialService {
 public:
  // `now` reads the virtual clock; `idle` is the platform's wait.
  VirtualSerial(std::function<int64_t()> now, std::function<void(int64_t)> idle);

  // --- for tests ---
  void attach_peer(SerialPeer* peer) { peer_ = peer; }
  // Makes every open() from now on fail with `status` and report `text`; 0 opens again.
  void fail_open(int status, std::string text);
  bool rts() const { return rts_; }
  bool receive_discard_on() const { return discard_; }
  bool transmit_held() const { return hold_; }
  int opened_port() const { return open_ ? com_ : -1; }
  // Every byte the PC has written, in order (also what a flush took back before it left).
  const std::string& bytes_written() const { return written_; }
  // The earliest time at which something happens on the line or a running timer ticks
  // (INT64_MAX when nothing ever will).
  int64_t next_event_us() const;
  // Microseconds one byte takes on the line: 11 bit times.
  static int64_t byte_time_us(long baud);

  // --- SerialService ---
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
  int wait_fd() const override { return -1; }
  int64_t next_tick_due_us() const override { return timers_.next_tick_due_us(); }

 private:
  struct InFlight {
    LineByte byte;
    int64_t end_us;
  };
  void run_until(int64_t t);
  int64_t peer_start_us() const;
  void start_next(int64_t t);
  void deliver_to_pc(const LineByte& b);
  int apply(const LineSettings& s);

  std::function<int64_t()> now_;
  std::function<void(int64_t)> idle_;
  SerialPeer* peer_ = nullptr;
  TickTimers timers_{0};
  ReceiveNotify notify_;
  std::deque<uint8_t> rx_;
  std::deque<uint8_t> tx_;
  bool sending_ = false;
  InFlight in_flight_{};
  std::deque<InFlight> to_pc_;  // peer bytes on the wire, by arrival time
  LineSettings settings_;
  std::string written_;
  std::string failure_text_;
  int fail_status_ = 0;
  std::string fail_text_;
  int com_ = -1;
  bool open_ = false;
  bool discard_ = false;
  bool hold_ = false;
  bool rts_ = false;
  int64_t done_us_ = 0;  // everything up to here has run
  int64_t stall_us_ = INT64_MIN;
  int in_service_ = 0;
};

}  // namespace zeltra
