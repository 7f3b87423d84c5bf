#pragma once
// A platform for the link tests: records every serial operation in order and lets a test
// decide how long the transmitter stays busy.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "screens/colours.h"
#include "screens/fault_log.h"
#include "screens/pages.h"
#include "state/field_tables.h"
#include "state/program.h"
#include "support/temp_dir.h"

namespace zeltra::test {

class FakeSerial : public SerialPort, public SerialTimers {
 public:
  std::vector<std::string> ops;  // operations in call order
  std::vector<std::string> frames;
  int busy_checks = 0;  // transmitter_empty() answers false this many times
  int32_t* countdown = nullptr;
  TimerNotify notify;
  int32_t countdown_at_start = 0;

  int open(int) override { return 0; }
  std::string open_failure_text() const override { return {}; }
  void close() override {}
  bool is_open() const override { return true; }
  LineSettings line;  // what the port has been set to
  int set_line_parameters(const LineSettings& s) override {
    line = s;
    return 0;
  }
  int set_baud_rate(long baud) override {
    line.baud = baud;
    return 0;
  }
  int set_parity(Parity parity) override {
    line.parity = parity;
    return 0;
  }
  LineSettings line_settings() const override { return line; }
  void install_receive_notification(ReceiveNotify) override {}
  int read_byte() override { return serial_status::kEmpty; }
  void flush_receive() override { ops.push_back("flush_receive"); }
  void flush_transmit() override { ops.push_back("flush_transmit"); }
  void receive_discard(bool on) override { ops.push_back(on ? "discard_on" : "discard_off"); }
  void transmit_hold(bool hold) override { ops.push_back(hold ? "hold" : "release"); }
  void set_rts(bool raised) override { ops.push_back(raised ? "rts_up" : "rts_down"); }
  void write(const uint8_t* data, std::size_t length) override {
    frames.emplace_back(reinterpret_cast<const char*>(data), length);
    ops.push_back("write");
  }
  bool transmitter_empty() override {
    if (busy_checks > 0) {
      --busy_checks;
      return false;
    }
    return true;
  }
  int start_countdown(int32_t* count, TimerNotify n) override {
    countdown = count;
    countdown_at_start = *count;
    notify = std::move(n);
    ops.push_back("countdown");
    return 7;
  }
  int start_countdown(int32_t* count) override {
    countdown = count;
    return 8;
  }
  void cancel_timer(int) override {}
  void release_timers() override {}
  void wait_ticks(int) override {}

  void clear() {
    ops.clear();
    frames.clear();
  }
};

class FakePlatform : public Platform {
 public:
  Console console_;
  FakeSerial serial_;
  int64_t now_us = 0;
  int idles = 0;
  DateTime clock{2026, 12, 23, 10, 0, 0, 0};

  Console& console() override { return console_; }
  bool set_video_mode() override { return true; }
  void restore_video_mode() override {}
  bool key_is_waiting = false;
  bool key_waiting() override { return key_is_waiting; }
  int read_key() override { return 0; }
  DateTime now() override { return clock; }
  int64_t monotonic_us() override { return now_us; }
  SerialPort& serial() override { return serial_; }
  SerialTimers& timers() override { return serial_; }
  void idle(int64_t deadline_us) override {
    // As on the real platforms: a waiting key ends the wait before it starts.
    if (key_is_waiting) {
      serial_.ops.push_back("idle_cut_short");
      return;
    }
    sleep(deadline_us);
  }
  void idle_ignoring_keys(int64_t deadline_us) override { sleep(deadline_us); }
  void sleep(int64_t deadline_us) {
    ++idles;
    serial_.ops.push_back("idle");
    // Half a second per idle, so that a blinking-cursor pause ends.
    now_us = deadline_us > now_us ? deadline_us : now_us + 1;
    clock.hundredths = (clock.hundredths + 50) % 100;
    if (clock.hundredths == 0) ++clock.second;
  }
  bool termination_requested() override { return false; }
};


// A program with its field tables and an empty fault log, on the status screen.
struct LinkFixture {
  TempDir dir;
  FakePlatform platform;
  Program p{platform};

  explicit LinkFixture(bool redundant = true) {
    p.core.config.redundant_flag = redundant ? 1 : 0;
    p.core.colours = kStandardColours;
    init_field_tables(p);
    init_fault_log(p);
    p.screens.current_screen = Screen::Status;
  }
};

}  // namespace zeltra::test
