#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "adapters/key_translate.h"
#include "adapters/presenter.h"
#include "platform/traffic_tap.h"
#include "platform/platform.h"

namespace zeltra {

// Which presenter the real platform uses.
enum class DisplayKind { Terminal, Window, Headless };

// ZELTRA_DISPLAY ("terminal", "window", "headless"); unset or unknown: the terminal when
// standard output is one, else the window.
DisplayKind display_kind_from_environment();
// Whether ZELTRA_DISPLAY names one of them (else the choice above is the default's).
bool display_named_in_environment();

// The real machine: the console shown by a terminal, window or headless presenter, keys from
// the presenter or from standard input, the system clock, and a real tty as serial port.
// Only one may exist at a time (it owns the process's signal handlers).
class PosixPlatform : public Platform {
 public:
  // `named`: the display was asked for by name; a default terminal too small for the
  // picture, which will not grow, gives way to the window where a desktop is there.
  explicit PosixPlatform(DisplayKind kind, bool named = true);
  ~PosixPlatform() override;
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  Console& console() override { return console_; }
  bool set_video_mode() override;
  void restore_video_mode() override;
  bool key_waiting() override;
  int read_key() override;
  DateTime now() override;
  int64_t monotonic_us() override;
  SerialPort& serial() override { return *serial_; }
  SerialTimers& timers() override { return *serial_; }
  void idle(int64_t deadline_us) override;
  void idle_ignoring_keys(int64_t deadline_us) override;
  CursorBlink cursor_blink() override;
  bool termination_requested() override;
  void flush_output() override;
  void bell() override;
  bool confirm_hazardous() override;
  std::string claim_working_folder() override;
  // Held until the display is restored while the terminal presenter draws on the terminal
  // that the error stream goes to: written there, it would break into the picture.
  void warn(const std::string& line) override;
  std::string port_access_problem(int com_index) override;
  void set_title(const std::string& title) override;

 private:
  void start_traffic_log();
  // The window in place of a default terminal that is too small; false when not.
  bool start_window_instead();
  void present();
  void wait(int64_t deadline_us, bool keys_end_wait);
  // Waits up to timeout_ms (0: only looks) for input, signals and, unless `watch_serial` is
  // false, the serial line (its bytes are taken in either way).
  void wait_and_pump(int timeout_ms, bool watch_serial = true);
  // How long bytes that follow a received one are left to gather in the driver.
  int64_t gather_us() const;
  void take_signals();
  // The PNG and the text of the screen, to the files that the environment named.
  void write_headless_dumps();

  DisplayKind kind_;
  bool display_named_;
  std::string window_failure_;  // why the window could not stand in for the terminal
  Console console_;
  std::unique_ptr<Presenter> presenter_;
  std::unique_ptr<SerialService> serial_;
  // With ZELTRA_TRAFFIC_LOG: the log and its tap on serial_.
  std::unique_ptr<TrafficLog> traffic_log_;
  std::unique_ptr<TrafficTap> traffic_tap_;
  std::deque<int> keys_;
  std::vector<int> scratch_;
  TerminalKeyParser parser_;
  bool stdin_open_ = true;
  bool video_on_ = false;
  int wake_pipe_[2] = {-1, -1};
  // Until then the serial line is not waited on: a reply under way gathers in the driver
  // instead of waking the program at every byte.
  int64_t gather_until_us_ = 0;
  int folder_fd_ = -1;  // holds the working folder's lock
  std::string headless_png_;
  std::string headless_text_;
  std::vector<std::string> held_warnings_;
};

std::unique_ptr<Platform> make_posix_platform();

}  // namespace zeltra
