/*
 * Shows the console's pixels in an SDL window and turns window input into key codes. present() and
 * pump_events() do nothing until start() has made the window. present() copies changed cells into
 * a texture that outlives the frame, then redraws the whole window from it with the cursor bar on
 * top. It skips the redraw unless repaint_ is set or the cursor changed; pump_events() sets
 * repaint_ on window events, so the next present() restores the picture.
 */
#include "platform/window_presenter.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>

#include "platform/key_translate.h"
#include "platform/keys.h"

namespace zeltra {

WindowPresenter::~WindowPresenter() { stop(); }

bool WindowPresenter::start() {
  if (window_ != nullptr) return true;
  // The platform handles SIGINT and SIGTERM itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Nearest-pixel scaling; SDL reads this hint when a texture is created, so it has to be set
  // before that.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  window_ = SDL_CreateWindow("ZELTRA", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             Console::kWidth * kScale, Console::kHeight * kScale,
                             SDL_WINDOW_RESIZABLE);
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr && window_ != nullptr) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_ != nullptr) {
    SDL_RenderSetLogicalSize(renderer_, Console::kWidth, Console::kHeight);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 Console::kWidth, Console::kHeight);
  }
  // A window, renderer or texture that could not be made shows up here as a null texture_, so one
  // test covers all three.
  if (texture_ == nullptr) {
    stop();
    return false;
  }
  event_fd_ = -1;
  SDL_SysWMinfo info;
  // SDL looks at the version in info before it fills in the rest, so this must come before the
  // query.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    event_fd_ = ConnectionNumber(info.info.x11.display);
  }
  SDL_StartTextInput();
  repaint_ = true;
  suppress_text_ = false;
  last_cursor_row_ = last_cursor_col_ = -1;
  return true;
}

void WindowPresenter::stop() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  event_fd_ = -1;
}

void WindowPresenter::upload_dirty(Console& console) {
  // Bounds start inside out, so the first dirty cell sets all four; bottom still 0 after the scan
  // means no cell was dirty.
  int top = Console::kRows + 1, bottom = 0, left = Console::kCols + 1, right = 0;
  for (int r = 1; r <= Console::kRows; ++r) {
    for (int c = 1; c <= Console::kCols; ++c) {
      if (!console.cell_dirty(r, c)) continue;
      top = std::min(top, r);
      bottom = std::max(bottom, r);
      left = std::min(left, c);
      right = std::max(right, c);
    }
  }
  console.clear_dirty();
  if (bottom == 0) return;
  // One rectangle spans all dirty cells: row 2, column 3 and row 4, column 10 give 8 by 3 cells,
  // the unchanged ones between them included.
  SDL_Rect rect{(left - 1) * Console::kCellW, (top - 1) * Console::kCellH,
                (right - left + 1) * Console::kCellW, (bottom - top + 1) * Console::kCellH};
  void* raw = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, &rect, &raw, &pitch) != 0) return;
  const uint8_t* px = console.pixels();
  for (int y = 0; y < rect.h; ++y) {
    // pitch counts bytes and may exceed rect.w * 4, so rows are stepped on a byte pointer. A
    // locked area need not hold its old pixels, which is why the loop writes every one of them.
    auto* line = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(raw) + y * pitch);
    const uint8_t* src = px + (rect.y + y) * Console::kWidth + rect.x;
    for (int x = 0; x < rect.w; ++x) line[x] = 0xFF000000u | kVgaPalette[src[x] & 15];
  }
  SDL_UnlockTexture(texture_);
  repaint_ = true;
}

void WindowPresenter::present(Console& console) {
  if (window_ == nullptr) return;
  if (console.any_dirty()) upload_dirty(console);
  const bool shown = console.cursor_shown();
  const int crow = console.cursor_row(), ccol = console.cursor_col();
  // The cursor is drawn over the texture, not into it, so a full redraw is what wipes the bar from
  // its old place.
  if (shown != last_cursor_shown_ || crow != last_cursor_row_ || ccol != last_cursor_col_) {
    repaint_ = true;
  }
  if (!repaint_) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  if (shown) {
    const uint32_t rgb = kVgaPalette[static_cast<std::size_t>(console.text_colour() & 15)];
    SDL_SetRenderDrawColor(renderer_, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255);
    // Two pixels high, on pixel rows 14 and 15 of the cell counted from 0.
    const SDL_Rect bar{(ccol - 1) * Console::kCellW, (crow - 1) * Console::kCellH + 14,
                       Console::kCellW, 2};
    SDL_RenderFillRect(renderer_, &bar);
  }
  SDL_RenderPresent(renderer_);
  repaint_ = false;
  last_cursor_shown_ = shown;
  last_cursor_row_ = crow;
  last_cursor_col_ = ccol;
}

void WindowPresenter::pump_events(std::vector<int>& out) {
  if (window_ == nullptr) return;
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          // Closing only queues these two codes, in this order; the window itself stays until
          // stop().
          out.push_back(keys::kExtended);
          out.push_back(keys::kF7);
        } else {
          repaint_ = true;
        }
        break;
      case SDL_KEYDOWN:
        // A key that gave codes may still send its character as text; that text is not a key.
        suppress_text_ = translate_sdl_key(e.key.keysym.sym, e.key.keysym.mod, out);
        break;
      case SDL_TEXTINPUT:
        if (suppress_text_) {
          // One key press drops at most one text event. If it sends none, the next key press
          // overwrites the flag.
          suppress_text_ = false;
        } else {
          translate_sdl_text(e.text.text, out);
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace zeltra
