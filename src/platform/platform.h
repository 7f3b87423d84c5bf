#pragma once
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/console_model.h"
#include "platform/serial.h"

namespace zeltra {

enum class CursorBlink { Unseen, ByDisplay, ByProgram };

// Everything the program needs from the machine. The real one (PosixPlatform) drives a
// terminal, a window or nothing, the system clock and a real tty; the virtual one
// (VirtualPlatform) runs on a virtual clock for the tests.
class Platform {
 public:
  virtual ~Platform() = default;

  // --- graphics console ---
  virtual Console& console() = 0;
  // "Set graphics mode": starts the presenter. False when it cannot (no terminal of at
  // least 80 x 30, no display for a window).
  virtual bool set_video_mode() = 0;
  // Back to the default mode: the presenter ends and the terminal is restored.
  virtual void restore_video_mode() = 0;

  // --- keyboard ---
  virtual bool key_waiting() = 0;
  // One code, without echo; idles until one is there. Extended keys come as 0 and then
  // their scan code.
  virtual int read_key() = 0;

  // --- clock ---
  virtual DateTime now() = 0;       // local date and time of day, with hundredths
  virtual int64_t monotonic_us() = 0;

  // --- serial port and the countdown timers (one serial service behind both) ---
  virtual SerialPort& serial() = 0;
  virtual SerialTimers& timers() = 0;

  // The one place where the program waits: returns when a key is waiting, the serial port
  // has input or a timer tick is due, a termination signal has come, or at deadline_us
  // (monotonic). Before it blocks it shows the console's changes.
  virtual void idle(int64_t deadline_us) = 0;
  // Like idle(), except that a key already waiting does not end the wait: for the moments
  // when the program leaves keys unread on purpose (a poll waits for its reply, a timed
  // pause). A platform that cannot tell keys apart falls back to idle().
  virtual void idle_ignoring_keys(int64_t deadline_us) { idle(deadline_us); }

  // How the text cursor's blink reaches the eye: not at all (headless), steadily (a terminal
  // blinks its own cursor; a window left without a key for a while stops blinking), or
  // through the program showing and hiding it at every half-second (a window in use). The
  // main loop wakes for the blink only in the last case. It may change from one moment to
  // the next: the loop asks at every pass.
  virtual CursorBlink cursor_blink() { return CursorBlink::ByProgram; }

  // SIGTERM, SIGHUP or SIGINT has arrived (the program then ends in the orderly way).
  virtual bool termination_requested() = 0;

  // --- working folder ---
  // Claims the working folder's files for this run alone, for as long as the platform
  // lives. Empty when they are ours; otherwise what stops us (another run holds them, or
  // the folder cannot be written).
  virtual std::string claim_working_folder() { return {}; }

  // --- serial port, before it is opened ---
  // Empty when the device behind COM port `com_index` (0-3) may be opened for reading and
  // writing, or is not there (its open says so later); otherwise what stops us and the fix.
  virtual std::string port_access_problem(int com_index) {
    (void)com_index;
    return {};
  }
  // The title of the terminal or the window, so that several runs on one desktop can be told
  // apart. Printable ASCII only.
  virtual void set_title(const std::string& /*title*/) {}

  // Whether commands that move traffic, stop a carrier or destroy stored data ask Y/N first
  // (ZELTRA_CONFIRM=0 turns it off for sites that script the keys).
  virtual bool confirm_hazardous() { return true; }

  // Tells the operator that something needs attention now (a new fault record): the terminal
  // bell, or a flash where there is no bell.
  virtual void bell() {}

  // "Flush all buffered output streams".
  virtual void flush_output() {}

  // A line for the error stream while the program runs (a setting it cannot use).
  virtual void warn(const std::string& line);
};

}  // namespace zeltra
