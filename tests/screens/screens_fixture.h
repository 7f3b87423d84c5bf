#pragma once
// A small platform and program for the screen and keyboard tests: a real console model,
// scripted key codes, a fixed clock and a serial port that does nothing.
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "screens/colours.h"
#include "screens/fault_log.h"
#include "screens/pages.h"
#include "state/field_tables.h"
#include "state/program.h"
#include "support/temp_dir.h"

namespace zeltra::test {

class NullSerial : public SerialPort, public SerialTimers {
 public:
  int open(int) override { return 0; }
  std::string open_failure_text() const override { return {}; }
  void close() override {}
  bool is_open() const override { return true; }
  int set_line_parameters(const LineSettings&) override { return 0; }
  int set_baud_rate(long) override { return 0; }
  int set_parity(Parity) override { return 0; }
  LineSettings line_settings() const override { return {}; }
  void install_receive_notification(ReceiveNotify) override {}
  int read_byte() override { return serial_status::kEmpty; }
  void flush_receive() override {}
  void flush_transmit() override {}
  void receive_discard(bool) override {}
  void transmit_hold(bool) override {}
  void set_rts(bool) override {}
  void write(const uint8_t*, std::size_t) override {}
  bool transmitter_empty() override { return true; }
  int start_countdown(int32_t*, TimerNotify) override { return 1; }
  int start_countdown(int32_t*) override { return 2; }
  void cancel_timer(int) override {}
  void release_timers() override {}
  void wait_ticks(int) override {}
};

class ScreenPlatform : public Platform {
 public:
  Console console_;
  NullSerial serial_;
  std::deque<int> codes;  // key codes still to be read
  int reads = 0;
  int64_t now_us = 0;
  DateTime clock{2026, 12, 23, 10, 4, 5, 0};

  void press(int scan) {
    codes.push_back(0);
    codes.push_back(scan);
  }
  void type(int ch) { codes.push_back(ch); }

  Console& console() override { return console_; }
  bool set_video_mode() override { return true; }
  void restore_video_mode() override {}
  bool key_waiting() override { return !codes.empty(); }
  int read_key() override {
    ++reads;
    if (codes.empty()) return 0xFF;
    const int c = codes.front();
    codes.pop_front();
    return c;
  }
  DateTime now() override { return clock; }
  int64_t monotonic_us() override { return now_us; }
  SerialPort& serial() override { return serial_; }
  SerialTimers& timers() override { return serial_; }
  void idle(int64_t deadline_us) override { now_us = deadline_us > now_us ? deadline_us : now_us + 1; }
  bool termination_requested() override { return false; }
  bool confirm = false;  // the questions before hazardous commands (tested on their own)
  bool confirm_hazardous() override { return confirm; }
};



// A program with its field tables and an empty fault log, standard colours.
struct ScreenFixture {
  TempDir dir;
  ScreenPlatform platform;
  Program p{platform};

  explicit ScreenFixture(bool redundant = true) {
    p.core.config.redundant_flag = redundant ? 1 : 0;
    p.core.colours = kStandardColours;
    init_field_tables(p);
    init_fault_log(p);
    for (auto& id : p.screens.unit_id_text) std::snprintf(id, sizeof id, "No Communication");
    // The units answer: a silent unit's values would be drawn dim, as stale.
    for (auto& silent : p.link.no_comm) silent = 0;
    p.platform.console().set_video_mode(1);
    p.platform.console().set_text_colour(p.core.colours.text_colour);
  }

  Console& con() { return platform.console_; }

  // The characters of `len` cells from (row, col), absolute.
  std::string text(int row, int col, int len) {
    std::string s;
    for (int i = 0; i < len && col + i <= Console::kCols; ++i)
      s.push_back(static_cast<char>(con().cell(row, col + i).ch));
    return s;
  }
  int colour(int row, int col) { return con().cell(row, col).colour; }
  // The whole row as text, for searching.
  std::string line(int row) { return text(row, 1, Console::kCols); }
};

}  // namespace zeltra::test

namespace zeltra::test {

// A platform whose clock moves only when the program idles (as the virtual platform's).
class IdleClockPlatform : public ScreenPlatform {
 public:
  int idles = 0;
  bool can_ignore_keys = true;  // false: a platform whose every wait ends at a waiting key
  DateTime now() override {
    DateTime t = clock;
    const int64_t hundredths = now_us / 10'000;
    t.hundredths = static_cast<int>(hundredths % 100);
    t.second = static_cast<int>((hundredths / 100) % 60);
    return t;
  }
  void idle(int64_t deadline_us) override {
    ++idles;
    if (key_waiting()) return;  // as the real platforms do
    ScreenPlatform::idle(deadline_us);
  }
  void idle_ignoring_keys(int64_t deadline_us) override {
    if (!can_ignore_keys) {
      idle(deadline_us);
      return;
    }
    ++idles;
    ScreenPlatform::idle(deadline_us);
  }
};

}  // namespace zeltra::test
