#pragma once
#include <climits>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/serial.h"
#include "platform/serial_device.h"
#include "platform/serial_peer.h"

namespace zeltra {

// The virtual platform's serial line to an in-process peer, paced at 11 bit times of each
// byte's sender's baud rate. PC bytes leave one after another and reach the peer with the
// PC's full line settings; peer bytes reach the PC 11 bit times after the peer started
// them, masked to 7 bits when the PC runs 7 data bits. Its events run on the virtual clock
// through advance().
class VirtualLine : public SerialDevice {
 public:
  void attach_peer(SerialPeer* peer) { peer_ = peer; }
  // Makes every open() from now on fail with `status` and report `text`; 0 opens again.
  void fail_open(int status, std::string text);
  // The line's device goes away (true) or comes back; what was on the wire is lost.
  void unplug(bool gone);
  // Flow held off (true: CTS down, or a remote port whose far end reads nothing): what the PC
  // writes stays in its queue, and the transmitter never empties.
  void hold_output(bool held) { held_ = held; }
  // Microseconds one byte takes on the line: 11 bit times.
  static int64_t byte_time_us(long baud);

  int open(int com_index, const LineSettings& settings, std::string& failure_text) override;
  void close() override;
  int configure(const LineSettings& settings) override;
  void set_rts(bool raised) override { rts_ = raised; }

  std::size_t read(uint8_t* buffer, std::size_t n) override;
  std::size_t write(const uint8_t* data, std::size_t n) override;
  void discard_input() override { arrived_.clear(); }
  bool drained() override { return !sending_; }
  bool connected() const override { return connected_; }
  std::string path() const override { return open_ ? path_ : std::string(); }
  // What path() reports for the open line (a test's stand-in for ZELTRA_COMn).
  void set_path(std::string path) { path_ = std::move(path); }

  int fd() const override { return -1; }
  int64_t output_room_us(int64_t) const override;
  void wait_briefly(int64_t, int64_t, bool) override {}

  int64_t next_event_us() const override;
  void advance(int64_t t_us) override;

 private:
  struct InFlight {
    LineByte byte;
    int64_t end_us;
  };
  int64_t peer_start_us() const;

  SerialPeer* peer_ = nullptr;
  LineSettings settings_;
  bool open_ = false;
  bool connected_ = true;
  std::string path_ = "/dev/ttyV0";
  bool rts_ = false;
  bool sending_ = false;
  bool held_ = false;
  InFlight in_flight_{};
  std::deque<InFlight> to_pc_;  // peer bytes on the wire, by arrival time
  std::deque<uint8_t> arrived_;  // peer bytes that have reached the PC, not yet read
  int fail_status_ = 0;
  std::string fail_text_;
  int64_t done_us_ = 0;  // everything up to here has run
  int64_t stall_us_ = INT64_MIN;
};

}  // namespace zeltra
