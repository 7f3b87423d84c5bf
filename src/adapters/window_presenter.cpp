/*
 * Shows the console's pixels in an SDL window and turns that window's events into key codes.
 * present() asks changed_rects() what differs, converts those pixels from palette indexes to ARGB
 * in staging_, scales them into the window surface and draws the cursor bar last. staging_ keeps
 * the picture at console size without the cursor, so blitting a cell from it wipes the bar.
 * start() and pump_events() set repaint_, which makes the next present() redraw everything. Until
 * start() succeeds, present(), bell() and pump_events() do nothing.
 */
#include "adapters/window_presenter.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "adapters/key_translate.h"
#include "platform/clock.h"
#include "platform/keys.h"

namespace zeltra {

namespace {

constexpr int kCursorLine = 14;  // the cursor bar's first pixel line in its cell
constexpr int kCursorHeight = 2;

// Rows and columns count from 1, pixels from 0: column 3 starts at x = 2 * kCellW.
PixelRect cell_rect(int row, int col) {
  return {(col - 1) * Console::kCellW, (row - 1) * Console::kCellH, Console::kCellW,
          Console::kCellH};
}

}  // namespace

// Joins neighbouring dirty cells of a row into one rectangle in console pixels: dirty columns 3 to
// 5 give x = 2 * kCellW and w = 3 * kCellW. Runs do not continue across rows. It leaves the dirty
// flags alone, so the caller clears them after copying.
std::vector<PixelRect> changed_rects(const Console& c, const CursorMark& before,
                                     const CursorMark& now) {
  std::vector<PixelRect> out;
  if (c.any_dirty()) {
    for (int r = 1; r <= Console::kRows; ++r) {
      int col = 1;
      while (col <= Console::kCols) {
        if (!c.cell_dirty(r, col)) {
          ++col;
          continue;
        }
        const int first = col;
        while (col <= Console::kCols && c.cell_dirty(r, col)) ++col;
        PixelRect run = cell_rect(r, first);
        run.w = (col - first) * Console::kCellW;
        out.push_back(run);
      }
    }
  }
  // A cursor cell inside a dirty run is redrawn with that run and needs no rectangle of its own.
  auto covered = [&](const CursorMark& m) {
    return c.any_dirty() && c.cell_dirty(m.row, m.col);
  };
  // A mark with row or column below 1 names no cell, so this is tested before covered() looks the
  // cell up.
  const bool valid_before = before.row >= 1 && before.col >= 1;
  if (before != now) {
    if (before.shown && valid_before && !covered(before)) out.push_back(cell_rect(before.row, before.col));
    if (now.shown && !covered(now)) out.push_back(cell_rect(now.row, now.col));
  }
  return out;
}

CursorBlink window_cursor_blink(int64_t now_us, int64_t last_key_us) {
  return now_us - last_key_us < kBlinkIdleUs ? CursorBlink::ByProgram : CursorBlink::ByDisplay;
}

// Steps down from kScale to the first whole factor at which the console fits both ways. The result
// stays at 1 even when the screen is smaller than the console.
int window_scale_for(int screen_w, int screen_h) {
  int scale = WindowPresenter::kScale;
  while (scale > 1 && (Console::kWidth * scale > screen_w || Console::kHeight * scale > screen_h)) {
    --scale;
  }
  return scale;
}

WindowPresenter::~WindowPresenter() { stop(); }

bool WindowPresenter::start() {
  if (window_ != nullptr) return true;
  // The platform handles SIGINT and SIGTERM itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The X server's own image, not a texture: an accelerated surface redraws the whole window
  // through OpenGL (a software renderer under Xvfb) for every changed cell.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  failure_.clear();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    failure_ = std::string("no window: ") + SDL_GetError();
    return false;
  }
  // With no display SDL falls back on drivers that show nothing; only take them when asked.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      (asked == nullptr || *asked == '\0')) {
    failure_ = "no window: no X or Wayland display could be opened";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    return false;
  }
  int scale = kScale;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) scale = window_scale_for(usable.w, usable.h);
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             Console::kWidth * scale, Console::kHeight * scale,
                             SDL_WINDOW_RESIZABLE);
  if (window_ != nullptr) {
    staging_ = SDL_CreateRGBSurfaceWithFormat(0, Console::kWidth, Console::kHeight, 32,
                                              SDL_PIXELFORMAT_ARGB8888);
  }
  // A failed window also ends here: staging_ is then still null, and the short circuit keeps the
  // null window from SDL_GetWindowSurface.
  if (staging_ == nullptr || SDL_GetWindowSurface(window_) == nullptr) {
    // The error text is copied before stop(), whose own SDL calls could replace it.
    failure_ = std::string("no window: ") + SDL_GetError();
    stop();
    return false;
  }
  SDL_SetSurfaceBlendMode(staging_, SDL_BLENDMODE_NONE);
  event_fd_ = -1;
  SDL_SysWMinfo info;
  // SDL reads the version from the struct before filling it in, so it must be set first.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    event_fd_ = ConnectionNumber(info.info.x11.display);
  }
  SDL_StartTextInput();
  repaint_ = true;
  suppress_text_ = false;
  // No real surface is 0 x 0, so the first present() works out scale_ and the origin.
  window_w_ = window_h_ = 0;
  cursor_ = CursorMark{};
  // Starting counts as a key press, so the blink is the program's for the first kBlinkIdleUs.
  last_key_us_ = monotonic_us();
  return true;
}

CursorBlink WindowPresenter::cursor_blink() const {
  return window_cursor_blink(monotonic_us(), last_key_us_);
}

void WindowPresenter::stop() {
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
  staging_ = nullptr;
  window_ = nullptr;
  event_fd_ = -1;
}

void WindowPresenter::copy_to_staging(const Console& console, const PixelRect& r) {
  const uint8_t* px = console.pixels();
  auto* base = static_cast<uint8_t*>(staging_->pixels);
  for (int y = r.y; y < r.y + r.h; ++y) {
    // pitch counts bytes, so the line's address is worked out on the byte pointer before the cast
    // to 32-bit pixels.
    auto* line = reinterpret_cast<uint32_t*>(base + y * staging_->pitch);
    const uint8_t* src = px + y * Console::kWidth;
    for (int x = r.x; x < r.x + r.w; ++x) line[x] = 0xFF000000u | kVgaPalette[src[x] & 15];
  }
}

// Takes console pixels and returns window pixels: with scale_ 2 and origin_x_ 10, x = 8 and w = 8
// become x = 26 and w = 16.
PixelRect WindowPresenter::blit(SDL_Surface* window, const PixelRect& r) {
  SDL_Rect src{r.x, r.y, r.w, r.h};
  SDL_Rect dst{origin_x_ + r.x * scale_, origin_y_ + r.y * scale_, r.w * scale_, r.h * scale_};
  SDL_BlitScaled(staging_, &src, window, &dst);
  return {dst.x, dst.y, dst.w, dst.h};
}

// Places the bar from cursor_, so present() must store the new mark first. The bar goes only to
// the window surface, never to staging_.
PixelRect WindowPresenter::draw_cursor(SDL_Surface* window, const Console& console) {
  const uint32_t rgb = kVgaPalette[static_cast<std::size_t>(console.text_colour() & 15)];
  SDL_Rect bar{origin_x_ + (cursor_.col - 1) * Console::kCellW * scale_,
               origin_y_ + ((cursor_.row - 1) * Console::kCellH + kCursorLine) * scale_,
               Console::kCellW * scale_, kCursorHeight * scale_};
  SDL_FillRect(window, &bar, SDL_MapRGB(window->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  return {bar.x, bar.y, bar.w, bar.h};
}

void WindowPresenter::present(Console& console) {
  if (window_ == nullptr) return;
  // Fetched each time: SDL makes a new one after the window was resized.
  SDL_Surface* win = SDL_GetWindowSurface(window_);
  if (win == nullptr) return;
  if (win->w != window_w_ || win->h != window_h_) {
    window_w_ = win->w;
    window_h_ = win->h;
    // The largest whole scale that fits, with the rest split into borders: a window 2 * kWidth +
    // 20 wide and tall enough gets scale 2 and origin_x_ 10. In a window smaller than the console,
    // scale 1 and origin 0 cut off the right and bottom.
    scale_ = std::max(1, std::min(win->w / Console::kWidth, win->h / Console::kHeight));
    origin_x_ = std::max(0, (win->w - Console::kWidth * scale_) / 2);
    origin_y_ = std::max(0, (win->h - Console::kHeight * scale_) / 2);
    repaint_ = true;
  }
  const CursorMark now{console.cursor_shown(), console.cursor_row(), console.cursor_col()};
  if (repaint_) {
    const PixelRect all{0, 0, Console::kWidth, Console::kHeight};
    copy_to_staging(console, all);
    console.clear_dirty();
    // Blackens the borders too, which blit() does not reach.
    SDL_FillRect(win, nullptr, SDL_MapRGB(win->format, 0, 0, 0));
    blit(win, all);
    cursor_ = now;
    if (cursor_.shown) draw_cursor(win, console);
    SDL_UpdateWindowSurface(window_);
    repaint_ = false;
    return;
  }
  const std::vector<PixelRect> rects = changed_rects(console, cursor_, now);
  if (rects.empty()) return;
  std::vector<SDL_Rect> sent;
  sent.reserve(rects.size() + 1);
  for (const PixelRect& r : rects) {
    copy_to_staging(console, r);
    const PixelRect w = blit(win, r);
    sent.push_back({w.x, w.y, w.w, w.h});
  }
  console.clear_dirty();
  cursor_ = now;
  // Drawn after the blits, since one of them may have just painted over the bar's cell.
  if (cursor_.shown) {
    const PixelRect w = draw_cursor(win, console);
    sent.push_back({w.x, w.y, w.w, w.h});
  }
  SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size()));
}

void WindowPresenter::bell() {
  if (window_ != nullptr) SDL_FlashWindow(window_, SDL_FLASH_BRIEFLY);
}

void WindowPresenter::pump_events(std::vector<int>& out) {
  if (window_ == nullptr) return;
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_WINDOWEVENT:
        // Closing the window only queues the two codes of an extended F7; the window stays up
        // until stop().
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          out.push_back(keys::kExtended);
          out.push_back(keys::kF7);
        } else {
          repaint_ = true;
        }
        break;
      case SDL_KEYDOWN:
        last_key_us_ = monotonic_us();
        // A key that gave codes may still send its character as text; that text is not a key.
        suppress_text_ = translate_sdl_key(e.key.keysym.sym, e.key.keysym.mod, out);
        break;
      case SDL_TEXTINPUT:
        // Drops one text event only. If a key gave codes but sends no text, the next key press
        // sets the flag anew.
        if (suppress_text_) {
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

void WindowPresenter::set_title(const std::string& title) {
  // Kept even without a window, because start() creates the window with this title.
  title_ = title;
  if (window_ != nullptr) SDL_SetWindowTitle(window_, title_.c_str());
}

}  // namespace zeltra
