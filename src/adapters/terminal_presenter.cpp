#include "adapters/terminal_presenter.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/ncurses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "adapters/box_drawing.h"
#include "platform/font.h"

namespace zeltra {

namespace {

constexpr int kCellPixels = Console::kCellW * Console::kCellH;
// The mark lines lie on this pixel line of a cell.
constexpr int kMarkLine = 14;
// Pixels of a mark that make its letter underlined (marks are 6 or 8 pixels long).
constexpr int kMarkMinPixels = 3;

// The user's locale says whether the terminal shows UTF-8 (LC_ALL=C, a console without a
// UTF-8 font: it does not); the VT100 family never does. Without it the frames are drawn
// with the terminal's own line-drawing set and the rest stays as it is.
bool user_locale_shows_utf8(const std::string& term) {
  std::setlocale(LC_CTYPE, "");
  const char* cs = nl_langinfo(CODESET);
  if (cs == nullptr || std::strcmp(cs, "UTF-8") != 0) return false;
  return term.rfind("vt", 0) != 0;
}

}  // namespace

int ansi_colour(int vga, bool sixteen) {
  static constexpr std::array<int, 8> kVgaToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
  const int base = kVgaToAnsi[static_cast<std::size_t>(vga & 7)];
  return sixteen && (vga & 8) ? base + 8 : base;
}

namespace {

// True when the cell's lit pixels hold no solid square wider than a line: a band of
// parallel strips (a double line), or two such bands meeting at a corner, however much of the
// cell it covers. The key page's frame is a band lighting 7 of a cell's 8 columns, two strips
// with a black line between them; taken as fill, the terminal lost the frame and its corners
// that the window shows.
bool thin_strokes_only(const Console& c, int x0, int y0) {
  constexpr int kSide = kMaxLineWidth + 1;
  auto lit = [&](int x, int y) { return c.pixel(x0 + x, y0 + y) != 0; };
  for (int y = 0; y + kSide <= Console::kCellH; ++y) {
    for (int x = 0; x + kSide <= Console::kCellW; ++x) {
      bool solid = true;
      for (int dy = 0; dy < kSide && solid; ++dy) {
        for (int dx = 0; dx < kSide && solid; ++dx) solid = lit(x + dx, y + dy);
      }
      if (solid) return false;
    }
  }
  return true;
}

}  // namespace

TerminalCell terminal_cell(const Console& c, int row, int col) {
  TerminalCell out;
  const int x0 = (col - 1) * Console::kCellW;
  const int y0 = (row - 1) * Console::kCellH;
  const Cell& cell = c.cell(row, col);
  if (cell.text) {
    out.ch = cp437_to_unicode(cell.ch);
    out.fg = cell.colour & 15;
    const uint8_t glyph_row = glyph_cp437(cell.ch)[kMarkLine];
    int marks = 0;
    for (int x = 0; x < Console::kCellW; ++x) {
      const bool glyph_bit = (glyph_row & (0x80 >> x)) != 0;
      if (!glyph_bit && c.pixel(x0 + x, y0 + kMarkLine) != 0) ++marks;
    }
    out.underline = marks >= kMarkMinPixels;
    return out;
  }
  std::array<int, 16> histogram{};
  int lit = 0;
  int top = 0, bottom = 0, left = 0, right = 0;
  for (int y = 0; y < Console::kCellH; ++y) {
    for (int x = 0; x < Console::kCellW; ++x) {
      const uint8_t p = c.pixel(x0 + x, y0 + y) & 15;
      if (p == 0) continue;
      ++histogram[p];
      ++lit;
      (y < Console::kCellH / 2 ? top : bottom) += 1;
      (x < Console::kCellW / 2 ? left : right) += 1;
    }
  }
  if (lit == 0) return out;
  int colour = 1;
  for (int k = 1; k < 16; ++k) {
    if (histogram[static_cast<std::size_t>(k)] > histogram[static_cast<std::size_t>(colour)]) colour = k;
  }
  out.fg = static_cast<uint8_t>(colour);
  const CellLines lines = cell_lines(c.pixels(), row, col);
  if (lines.any() && (lit * 4 < kCellPixels * 3 || thin_strokes_only(c, x0, y0))) {
    out.ch = box_char(lines);
    return out;
  }
  if (lit * 2 >= kCellPixels) {
    out.bg = out.fg;
    return out;
  }
  // Some other drawing (an arc, a short stroke): the block that is nearest its shape.
  const int half = kCellPixels / 2;
  if (top * 2 >= half && bottom * 4 < half) {
    out.ch = U'▀';
  } else if (bottom * 2 >= half && top * 4 < half) {
    out.ch = U'▄';
  } else if (left * 2 >= half && right * 4 < half) {
    out.ch = U'▌';
  } else if (right * 2 >= half && left * 4 < half) {
    out.ch = U'▐';
  } else {
    out.ch = lit * 4 >= kCellPixels ? U'▒' : U'░';
  }
  return out;
}

TerminalPresenter::TerminalPresenter(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}

TerminalPresenter::~TerminalPresenter() { stop(); }

bool TerminalPresenter::size_of_terminal(int& rows, int& cols) const {
  winsize ws{};
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) != 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

namespace {

bool has_capability(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  return s != nullptr && s != reinterpret_cast<char*>(-1) && *s != '\0';
}

}  // namespace

bool TerminalPresenter::grow_to_fit(int& rows, int& cols) const {
  // xterm's window-size request (CSI 8 ; rows ; columns t), which most emulators honour; one
  // that does not ignores it. The new size comes within a moment or not at all.
  const std::string request = "\x1b[8;" + std::to_string(std::max(rows, int{Console::kRows})) +
                              ";" + std::to_string(std::max(cols, int{Console::kCols})) + "t";
  if (write(out_fd_, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
    return false;
  }
  for (int waited_ms = 0; waited_ms < kGrowWaitMs; waited_ms += 20) {
    usleep(20'000);
    if (size_of_terminal(rows, cols) && rows >= Console::kRows && cols >= Console::kCols) {
      return true;
    }
  }
  return false;
}

bool TerminalPresenter::start() {
  if (screen_ != nullptr) return true;
  failure_.clear();
  refused_for_size_ = false;
  int rows = 0, cols = 0;
  if (!isatty(out_fd_) || !size_of_terminal(rows, cols)) {
    failure_ = "standard output is not a terminal";
    return false;
  }
  if ((rows < Console::kRows || cols < Console::kCols) && !grow_to_fit(rows, cols)) {
    refused_for_size_ = true;
    failure_ = "the terminal is " + std::to_string(cols) + " x " + std::to_string(rows) +
               " and did not grow when asked; 80 x 30 needed: make it larger";
    return false;
  }
  const char* term_env = std::getenv("TERM");
  const std::string term = term_env != nullptr ? term_env : "";
  utf8_ = user_locale_shows_utf8(term);
  const int in = dup(in_fd_);
  const int out = dup(out_fd_);
  if (in >= 0) in_ = fdopen(in, "r");
  if (out >= 0) out_ = fdopen(out, "w");
  if (in_ == nullptr || out_ == nullptr) {
    if (in_ != nullptr) fclose(in_); else if (in >= 0) close(in);
    if (out_ != nullptr) fclose(out_); else if (out >= 0) close(out);
    in_ = out_ = nullptr;
    return false;
  }
  auto give_up = [&](const std::string& why) {
    failure_ = why;
    fclose(in_);
    fclose(out_);
    in_ = out_ = nullptr;
    return false;
  };
  screen_ = newterm(nullptr, out_, in_);
  if (screen_ == nullptr) return give_up("no terminal description for TERM=" + term);
  set_term(screen_);
  // The picture needs cursor addressing; without it (TERM=dumb) nothing would show.
  if (!has_capability("cup") || !has_capability("clear")) {
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    return give_up("the terminal (TERM=" + term +
                   ") cannot place the cursor or clear the screen; xterm, linux, tmux or "
                   "another full-screen terminal is needed");
  }
  cbreak();  // keeps ISIG: Ctrl-C ends the program in the orderly way
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  if (has_colors()) {
    start_color();
    sixteen_ = COLORS >= 16 && COLOR_PAIRS > 256;
    pairs_256_ = sixteen_;
  }
  pair_ready_.assign(257, false);
  resizeterm(rows, cols);
  too_small_ = false;
  full_redraw_ = true;
  last_cursor_row_ = last_cursor_col_ = -1;
  send_title();
  return true;
}

bool terminal_takes_title(const std::string& term) {
  for (const char* kin : {"xterm", "tmux", "screen", "rxvt", "alacritty", "foot", "kitty", "vte",
                          "gnome", "konsole", "putty", "st-"}) {
    if (term.rfind(kin, 0) == 0) return true;
  }
  return false;
}

void TerminalPresenter::set_title(const std::string& title) {
  title_ = title;
  send_title();
}

void TerminalPresenter::send_title() {
  if (screen_ == nullptr || title_.empty()) return;
  const char* term = std::getenv("TERM");
  if (term == nullptr || !terminal_takes_title(term)) return;
  std::string seq;
  if (!title_saved_) seq = "\x1b[22;2t";  // the terminal's own title onto its stack
  title_saved_ = true;
  seq += "\x1b]2;";
  for (char ch : title_) seq += (ch >= 0x20 && ch < 0x7F) ? ch : '?';
  seq += '\a';
  std::fputs(seq.c_str(), out_);
  std::fflush(out_);
}

void TerminalPresenter::stop() {
  if (screen_ == nullptr) return;
  set_term(screen_);
  curs_set(1);
  endwin();
  if (title_saved_) {
    std::fputs("\x1b[23;2t", out_);  // the terminal's own title back
    title_saved_ = false;
  }
  delscreen(screen_);
  screen_ = nullptr;
  fclose(out_);
  fclose(in_);
  out_ = in_ = nullptr;
}

void TerminalPresenter::emergency_restore() noexcept {
  if (screen_ == nullptr) return;
  set_term(screen_);
  curs_set(1);
  endwin();
  if (out_ != nullptr) fflush(out_);
}

void TerminalPresenter::bell() {
  if (screen_ == nullptr) return;
  set_term(screen_);
  beep();
}

void TerminalPresenter::resized() {
  if (screen_ == nullptr) return;
  int rows = 0, cols = 0;
  if (!size_of_terminal(rows, cols)) return;
  resizeterm(rows, cols);
  too_small_ = rows < Console::kRows || cols < Console::kCols;
  full_redraw_ = true;
}

short TerminalPresenter::colour_pair(int fg, int bg) {
  if (!has_colors()) return 0;
  int index = 0;
  if (pairs_256_) {
    index = fg * 16 + bg + 1;
  } else {
    index = (fg & 7) * 8 + (bg & 7) + 1;
  }
  if (index >= COLOR_PAIRS) return 0;
  if (!pair_ready_[static_cast<std::size_t>(index)]) {
    init_pair(static_cast<short>(index), static_cast<short>(ansi_colour(fg, sixteen_)),
              static_cast<short>(ansi_colour(bg, sixteen_)));
    pair_ready_[static_cast<std::size_t>(index)] = true;
  }
  return static_cast<short>(index);
}

void TerminalPresenter::draw_cell(const Console& console, int row, int col) {
  const TerminalCell tc = terminal_cell(console, row, col);
  attr_t attrs = A_NORMAL;
  if (!sixteen_ && (tc.fg & 8) && tc.fg != tc.bg) attrs |= A_BOLD;
  if (tc.underline) attrs |= A_UNDERLINE;
  const short pair = colour_pair(tc.fg, tc.bg);
  wchar_t text[2] = {static_cast<wchar_t>(tc.ch), L'\0'};
  if (!utf8_ && tc.ch >= 0x80) {
    // The line-drawing set's letter, shown in the alternate character set; what it lacks
    // cannot be shown at all.
    const char key = acs_key(tc.ch);
    text[0] = key != 0 ? static_cast<wchar_t>(key) : L'?';
    if (key != 0) attrs |= A_ALTCHARSET;
  }
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  mvadd_wch(row - 1, col - 1, &cc);  // the last cell reports ERR but is drawn
}

void TerminalPresenter::show_notice() {
  erase();
  attrset(A_NORMAL);
  mvaddnstr(0, 0, kTooSmallNotice, COLS > 0 ? COLS : 1);
  curs_set(0);
  refresh();
}

void TerminalPresenter::present(Console& console) {
  if (screen_ == nullptr) return;
  set_term(screen_);
  if (too_small_) {
    if (full_redraw_) show_notice();
    full_redraw_ = false;
    return;
  }
  bool changed = false;
  if (full_redraw_) {
    clearok(curscr, TRUE);
    console.mark_all_dirty();
    full_redraw_ = false;
    changed = true;
  }
  if (console.any_dirty()) {
    // A line's crossing depends on the neighbours' pixels: redraw around every dirty cell.
    std::array<bool, Console::kRows * Console::kCols> redraw{};
    for (int r = 1; r <= Console::kRows; ++r) {
      for (int c = 1; c <= Console::kCols; ++c) {
        if (!console.cell_dirty(r, c)) continue;
        for (int dr = -1; dr <= 1; ++dr) {
          for (int dc = -1; dc <= 1; ++dc) {
            const int rr = r + dr, cc = c + dc;
            if (rr >= 1 && rr <= Console::kRows && cc >= 1 && cc <= Console::kCols) {
              redraw[static_cast<std::size_t>((rr - 1) * Console::kCols + (cc - 1))] = true;
            }
          }
        }
      }
    }
    for (int r = 1; r <= Console::kRows; ++r) {
      for (int c = 1; c <= Console::kCols; ++c) {
        if (redraw[static_cast<std::size_t>((r - 1) * Console::kCols + (c - 1))]) draw_cell(console, r, c);
      }
    }
    console.clear_dirty();
    changed = true;
  }
  const bool shown = console.cursor_shown();
  const int crow = console.cursor_row(), ccol = console.cursor_col();
  if (changed || shown != last_cursor_shown_ || crow != last_cursor_row_ || ccol != last_cursor_col_) {
    if (!shown) {
      curs_set(0);
    } else if (curs_set(2) == ERR) {
      curs_set(1);
    }
    move(crow - 1, ccol - 1);
    refresh();
    last_cursor_shown_ = shown;
    last_cursor_row_ = crow;
    last_cursor_col_ = ccol;
  }
}

}  // namespace zeltra
