#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/queued_serial.h"
#include "platform/serial_peer.h"
#include "virtual/virtual_line.h"

namespace zeltra {

// The serial service of the virtual platform: the common service over a VirtualLine, with
// what the tests look at. Timers tick on the virtual clock (origin 0).
class VirtualSerial : public QueuedSerial {
 public:
  // `now` reads the virtual clock; `idle` is the platform's wait.
  VirtualSerial(std::function<int64_t()> now, std::function<void(int64_t)> idle);

  // --- for tests ---
  void attach_peer(SerialPeer* peer) { line().attach_peer(peer); }
  // Makes every open() from now on fail with `status` and report `text`; 0 opens again.
  void fail_open(int status, std::string text) { line().fail_open(status, std::move(text)); }
  void unplug(bool gone) { line().unplug(gone); }
  void hold_output(bool held) { line().hold_output(held); }
  bool rts() const { return rts_raised(); }
  // The device path the line reports for the open port.
  void set_device_path(std::string path) { line().set_path(std::move(path)); }
  int opened_port() const { return port(); }
  // Every byte the PC has written, in order (also what a flush took back before it left).
  const std::string& bytes_written() const { return written_; }
  // Forgets them (a long run keeps no transcript).
  void forget_bytes_written() { std::string().swap(written_); }
  // The earliest time at which something happens on the line or a running timer ticks
  // (INT64_MAX when nothing ever will).
  int64_t next_event_us() const { return QueuedSerial::next_event_us(); }
  // Microseconds one byte takes on the line: 11 bit times.
  static int64_t byte_time_us(long baud) { return VirtualLine::byte_time_us(baud); }

 private:
  VirtualLine& line() { return static_cast<VirtualLine&>(device()); }
  void queued(uint8_t byte) override { written_.push_back(static_cast<char>(byte)); }

  std::string written_;
};

}  // namespace zeltra
