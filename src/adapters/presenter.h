#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/console_model.h"
#include "platform/platform.h"

namespace zeltra {

// Shows the Console somewhere (a terminal, a window, nowhere) and, where it owns the input
// device, turns that device's events into key codes. The platform owns one and drives it
// from idle().
class Presenter {
 public:
  virtual ~Presenter() = default;

  // The VideoConfig adapter code: 1 headless, 2 terminal, 3 window.
  virtual int adapter_code() const = 0;
  // Takes over the display; false (and nothing changed) when it cannot.
  virtual bool start() = 0;
  // Why the last start() failed, in words for the operator; empty when it did not.
  virtual std::string start_failure() const { return {}; }
  // Gives the display back, restoring the terminal. Safe to call when not started.
  virtual void stop() = 0;
  virtual bool active() const = 0;

  // Shows what changed in the console since the last call.
  virtual void present(Console& console) = 0;

  // Whether the keys come from standard input as terminal bytes (terminal, headless)
  // rather than from the presenter's own events.
  virtual bool keys_from_stdin() const = 0;
  // File descriptor that becomes readable when the presenter has events, -1 for none.
  virtual int event_fd() const { return -1; }
  // Takes every pending event without waiting; key codes go to `out`.
  virtual void pump_events(std::vector<int>& out) { (void)out; }

  // How the cursor's blink is seen (Platform::cursor_blink).
  virtual CursorBlink cursor_blink() const { return CursorBlink::ByProgram; }

  // Rings the bell, or flashes where there is none.
  virtual void bell() {}

  // The title of the terminal (xterm's sequence) or of the window; kept for a later start.
  virtual void set_title(const std::string& /*title*/) {}

  // The terminal's size changed (SIGWINCH).
  virtual void resized() {}
  // Last-chance restore from an exit path (atexit, std::terminate): no allocation, no throw.
  virtual void emergency_restore() noexcept {}
};

}  // namespace zeltra
