#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/serial_peer.h"

namespace zeltra {

class VirtualSerial;
class TrafficLog;

// The platform of the integration tests: a virtual clock that jumps to the next event
// whenever the program idles, keystrokes scripted at virtual times, the headless console
// and a virtual serial line to an in-process peer. Times given to the script are
// microseconds since the platform was made.
class VirtualPlatform : public Platform {
 public:
  explicit VirtualPlatform(DateTime start = DateTime{2026, 12, 23, 10, 0, 0, 0});
  ~VirtualPlatform() override;

  // --- script ---
  void type_at(int64_t t_us, std::string_view chars);  // character keys
  void key_at(int64_t t_us, int scan_code);            // extended key: 0, then scan code
  void attach_peer(SerialPeer* peer);                   // nullptr: nothing on the line
  void stop_at(int64_t t_us);  // termination_requested() is true from then on
  void set_video_mode_fails(bool fails);

  // Keys scripted and not read yet (those still to come too).
  std::size_t keys_left() const;
  int64_t elapsed_us() const;       // virtual time since the platform was made
  VirtualSerial& virtual_serial();  // line settings, frames written, device path to report
  // Every byte the PC has written so far, in order.
  const std::string& bytes_written() const;
  // How often the program has rung the bell.
  int bells() const { return bells_; }
  // From now on the line's traffic goes to `path` as with ZELTRA_TRAFFIC_LOG, stamped with
  // the virtual clock. Null when the file cannot be opened; the log lives as long as the
  // platform.
  TrafficLog* log_traffic(const std::string& path, std::size_t rotate_bytes);

  // --- Platform ---
  Console& console() override;
  bool set_video_mode() override;
  void restore_video_mode() override;
  bool key_waiting() override;
  int read_key() override;
  DateTime now() override;
  int64_t monotonic_us() override;
  SerialPort& serial() override;
  SerialTimers& timers() override;
  void idle(int64_t deadline_us) override;
  void idle_ignoring_keys(int64_t deadline_us) override;
  bool termination_requested() override;
  // Headless: no cursor is seen unless a test says otherwise.
  CursorBlink cursor_blink() override { return cursor_blink_; }
  void set_cursor_blink(CursorBlink blink) { cursor_blink_ = blink; }
  // Kept for the tests instead of being written out.
  void warn(const std::string& line) override { warnings_.push_back(line); }
  const std::vector<std::string>& warnings() const { return warnings_; }
  void bell() override { ++bells_; }
  bool confirm_hazardous() override { return confirm_; }
  void set_confirm_hazardous(bool on) { confirm_ = on; }
  void set_title(const std::string& title) override { title_ = title; }
  const std::string& title() const { return title_; }

 private:
  std::vector<std::string> warnings_;
  void wait(int64_t deadline_us, bool waiting_key_ends_it);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int bells_ = 0;
  bool confirm_ = true;
  std::string title_;
  CursorBlink cursor_blink_ = CursorBlink::Unseen;
};

}  // namespace zeltra
