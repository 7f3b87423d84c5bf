#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "adapters/presenter.h"
#include "platform/console_model.h"

struct SDL_Window;
struct SDL_Surface;

namespace zeltra {

// A rectangle of console pixels.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

// Where the text cursor was last drawn, or is to be drawn.
struct CursorMark {
  bool shown = false;
  int row = 0, col = 0;
  bool operator==(const CursorMark&) const = default;
};

// The console pixels a window must send again: one rectangle per run of dirty cells in a
// text row, and the cursor's old and new cells when it moved, blinked or was written over.
std::vector<PixelRect> changed_rects(const Console& console, const CursorMark& before,
                                     const CursorMark& now);

// How a window's cursor blinks: by the program, twice a second, until no key has come for
// kBlinkIdleUs; then steadily (shown, not blinking) until the next key. Desktop toolkits stop
// the blink the same way, so that a window left alone does not wake the machine for it.
constexpr int64_t kBlinkIdleUs = 10'000'000;
CursorBlink window_cursor_blink(int64_t now_us, int64_t last_key_us);

// The whole scale a window opens at on a screen (its usable area) of w x h pixels: the
// largest up to WindowPresenter::kScale at which 640 x 480 fits, at least 1.
int window_scale_for(int screen_w, int screen_h);

// Shows the console's surface in an SDL2 window through the VGA palette, scaled by whole
// numbers (2x to start where the screen has room, letterboxed when resized); the text cursor is an underline. Closing
// the window is the F7 key. Only what changed goes to the window: a blinking cursor sends
// one cell, not the whole picture.
class WindowPresenter : public Presenter {
 public:
  static constexpr int kScale = 2;

  WindowPresenter() = default;
  ~WindowPresenter() override;
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  int adapter_code() const override { return 3; }
  bool start() override;
  std::string start_failure() const override { return failure_; }
  void stop() override;
  bool active() const override { return window_ != nullptr; }
  void present(Console& console) override;
  bool keys_from_stdin() const override { return false; }
  int event_fd() const override { return event_fd_; }
  void pump_events(std::vector<int>& out) override;
  void bell() override;
  void set_title(const std::string& title) override;
  const std::string& title() const { return title_; }
  CursorBlink cursor_blink() const override;

 private:
  void copy_to_staging(const Console& console, const PixelRect& r);
  // Scales console pixels `r` of the staging copy onto the window; the window rectangle.
  PixelRect blit(SDL_Surface* window, const PixelRect& r);
  PixelRect draw_cursor(SDL_Surface* window, const Console& console);

  SDL_Window* window_ = nullptr;
  SDL_Surface* staging_ = nullptr;  // the console in the palette's colours, unscaled
  int event_fd_ = -1;
  bool repaint_ = true;
  bool suppress_text_ = false;
  int window_w_ = 0, window_h_ = 0;
  int scale_ = 1, origin_x_ = 0, origin_y_ = 0;
  CursorMark cursor_;
  int64_t last_key_us_ = 0;  // monotonic; the window's opening counts as a key
  std::string failure_;
  std::string title_ = "ZELTRA";
};

}  // namespace zeltra
