#pragma once
#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <string>
#include <utility>

#include "platform/serial.h"
#include "platform/serial_device.h"

namespace zeltra {

// Why the device behind COM port `com_index` cannot be opened for reading and writing by
// this user ("PATH: no permission ...; add the user to the dialout group and log in
// again"), checked without opening it; empty when it can, or when it is not there.
std::string device_access_problem(int com_index);

// A real tty as a serial device (POSIX terminal control): exclusive (flock, a UUCP lock
// file and TIOCEXCL), raw, non-blocking. A device that goes away (a USB adapter pulled) is
// reopened at the same path about once a second, with the line settings and RTS restored.
class PosixSerialDevice : public SerialDevice {
 public:
  PosixSerialDevice() = default;
  ~PosixSerialDevice() override;
  PosixSerialDevice(const PosixSerialDevice&) = delete;
  PosixSerialDevice& operator=(const PosixSerialDevice&) = delete;

  int open(int com_index, const LineSettings& settings, std::string& failure_text) override;
  void close() override;
  int configure(const LineSettings& settings) override;
  void set_rts(bool raised) override;

  std::size_t read(uint8_t* buffer, std::size_t n) override;
  std::size_t write(const uint8_t* data, std::size_t n) override;
  void discard_input() override;
  bool drained() override;
  bool connected() const override { return fd_ >= 0; }
  void install_port_notification(SerialPort::PortNotify notify) override {
    port_notify_ = std::move(notify);
  }
  bool low_latency() const override { return fd_ >= 0 && low_latency_; }
  std::string path() const override { return path_; }

  int fd() const override { return fd_; }
  int64_t output_room_us(int64_t now_us) const override { return now_us + 2'000; }
  void wait_briefly(int64_t now_us, int64_t deadline_us, bool for_output) override;

  void advance(int64_t t_us) override;
  int64_t wake_us() const override { return device_lost() ? next_retry_us_ : INT64_MAX; }

  // True while the device has gone away and is being retried.
  bool device_lost() const { return open_ && fd_ < 0; }

 private:
  int open_device(bool first_open, std::string* failure_text);
  int apply_settings(const LineSettings& s);
  void release_device();
  void lose_device(const std::string& reason);
  void try_reopen(int64_t now);
  bool may_reopen() const;
  void note_what_the_path_names();

  LineSettings settings_;
  SerialPort::PortNotify port_notify_;
  std::string path_;
  std::string lock_path_;
  int fd_ = -1;
  bool open_ = false;
  bool low_latency_ = false;
  bool exclusive_ = false;  // TIOCEXCL is ours to clear
  bool rts_ = true;
  int64_t next_retry_us_ = INT64_MAX;
  // What the path named when the device was opened: a pseudo-terminal whose far end closed
  // is gone for good, and its number goes to the next program that asks for one.
  bool pseudo_terminal_ = false;
  bool path_is_link_ = false;
  ino_t link_inode_ = 0;
  timespec link_changed_{};
};

}  // namespace zeltra
