#pragma once
// The platform of the tests below the whole program: the virtual platform with its serial
// port open on COM1 and nothing at the far end unless a test attaches a peer, keys typed at
// the present moment, the frames the program wrote, and a count of its waits.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/serial_tap.h"
#include "virtual/virtual_platform.h"
#include "virtual/virtual_serial.h"

namespace zeltra::test {

class TestPlatform : public VirtualPlatform {
 public:
  explicit TestPlatform(DateTime start = DateTime{2026, 12, 23, 10, 0, 0, 0})
      : VirtualPlatform(start) {
    set_confirm_hazardous(false);  // the questions before hazardous commands are tested on their own
    virtual_serial().open(0);
    virtual_serial().attach_tap(&frames_);
  }
  ~TestPlatform() override { virtual_serial().attach_tap(nullptr); }
  TestPlatform(const TestPlatform&) = delete;
  TestPlatform& operator=(const TestPlatform&) = delete;

  // An extended key (0, then its scan code) and a character key, waiting from now on.
  void press(int scan) { key_at(elapsed_us(), scan); }
  void type(int ch) { type_at(elapsed_us(), std::string(1, static_cast<char>(ch))); }

  // Lets virtual time run on to t_us, with every event on the way, as no wait of the
  // program's: a test's starting point.
  void run_to(int64_t t_us) {
    while (elapsed_us() < t_us) VirtualPlatform::idle_ignoring_keys(t_us);
  }

  // Each write() of the program, in order: one frame each.
  const std::vector<std::string>& frames() const { return frames_.frames; }
  void forget_frames() { frames_.frames.clear(); }

  // The program's waits.
  int idles = 0;
  // False: a platform whose every wait ends at a waiting key (its clock cannot move then).
  bool can_ignore_keys = true;

  void idle(int64_t deadline_us) override {
    ++idles;
    VirtualPlatform::idle(deadline_us);
  }
  void idle_ignoring_keys(int64_t deadline_us) override {
    ++idles;
    if (can_ignore_keys) {
      VirtualPlatform::idle_ignoring_keys(deadline_us);
    } else {
      VirtualPlatform::idle(deadline_us);
    }
  }

 private:
  struct FrameTap : SerialTap {
    void written(const uint8_t* data, std::size_t n) override {
      frames.emplace_back(reinterpret_cast<const char*>(data), n);
    }
    std::vector<std::string> frames;
  };
  FrameTap frames_;
};

}  // namespace zeltra::test
