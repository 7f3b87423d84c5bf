#pragma once
#include <cstdint>
#include <vector>

#include "platform/console.h"
#include "platform/presenter.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace zeltra {

// Shows the console's surface in an SDL2 window through the VGA palette, scaled by whole
// numbers (2x to start, letterboxed when resized); the text cursor is an underline. Closing
// the window is the F7 key.
class WindowPresenter : public Presenter {
 public:
  static constexpr int kScale = 2;

  WindowPresenter() = default;
  ~WindowPresenter() override;
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  int adapter_code() const override { return 3; }
  bool start() override;
  void stop() override;
  bool active() const override { return window_ != nullptr; }
  void present(Console& console) override;
  bool keys_from_stdin() const override { return false; }
  int event_fd() const override { return event_fd_; }
  void pump_events(std::vector<int>& out) override;

 private:
  void upload_dirty(Console& console);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int event_fd_ = -1;
  bool repaint_ = true;
  bool suppress_text_ = false;
  bool last_cursor_shown_ = false;
  int last_cursor_row_ = -1, last_cursor_col_ = -1;
};

}  // namespace zeltra
