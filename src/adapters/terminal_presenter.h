#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "adapters/presenter.h"
#include "platform/console_model.h"

struct screen;  // ncurses' SCREEN

namespace zeltra {

// What the terminal shows for one console cell.
struct TerminalCell {
  char32_t ch = U' ';
  uint8_t fg = 15;  // VGA palette indexes
  uint8_t bg = 0;
  bool underline = false;
  bool operator==(const TerminalCell&) const = default;
};

// The terminal's picture of cell (row, col): a text cell is its character (underlined when a
// choice-field mark lies under it); a cell of frame lines the matching box-drawing
// character; a mostly filled cell a blank in the fill colour; other pixels a block or shade.
TerminalCell terminal_cell(const Console& console, int row, int col);

// The VGA colour's index in the terminal palette: VGA orders blue before red, ANSI the other
// way round. 0-15 with 16 colours; with 8 the dark version (bright is then bold).
int ansi_colour(int vga, bool sixteen);

// Shows the console on a terminal through ncurses (wide characters). Needs at least
// 80 x 30 cells to start: a smaller terminal is asked to grow (xterm's window-size request)
// and refused when it does not; one made smaller afterwards shows a notice until it is large
// enough again. Where the locale or the terminal cannot show UTF-8, frames come from the
// terminal's line-drawing set. Input is not read here: the platform reads the terminal's
// bytes.
class TerminalPresenter : public Presenter {
 public:
  // The terminal is on these descriptors (they stay open and are not closed here).
  TerminalPresenter(int in_fd, int out_fd);
  ~TerminalPresenter() override;
  TerminalPresenter(const TerminalPresenter&) = delete;
  TerminalPresenter& operator=(const TerminalPresenter&) = delete;

  int adapter_code() const override { return 2; }
  bool start() override;
  std::string start_failure() const override { return failure_; }
  void stop() override;
  bool active() const override { return screen_ != nullptr; }
  void present(Console& console) override;
  bool keys_from_stdin() const override { return true; }
  // The terminal blinks its own cursor (curs_set's "very visible", where it has one).
  CursorBlink cursor_blink() const override { return CursorBlink::ByDisplay; }
  void resized() override;
  void bell() override;
  void emergency_restore() noexcept override;
  // xterm's title sequence, on terminals that take it (xterm and its kin, tmux, screen); the
  // title the terminal had is saved first and given back at stop().
  void set_title(const std::string& title) override;

  bool too_small() const { return too_small_; }
  // The last start() failed because the terminal was too small and did not grow.
  bool refused_for_size() const { return refused_for_size_; }

  // How long a terminal asked to grow is given to do it.
  static constexpr int kGrowWaitMs = 500;
  // Whether the frames are box-drawing characters in UTF-8 (else the line-drawing set).
  bool utf8() const { return utf8_; }

  static constexpr const char* kTooSmallNotice = "Terminal too small: 80 x 30 needed";

 private:
  bool size_of_terminal(int& rows, int& cols) const;
  // Asks the terminal to grow to at least 80 x 30 and waits a moment; true when it did.
  bool grow_to_fit(int& rows, int& cols) const;
  void draw_cell(const Console& console, int row, int col);
  short colour_pair(int fg, int bg);
  void show_notice();
  void send_title();

  int in_fd_;
  int out_fd_;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  ::screen* screen_ = nullptr;
  bool utf8_ = true;
  bool sixteen_ = false;
  bool pairs_256_ = false;
  bool too_small_ = false;
  bool refused_for_size_ = false;
  bool full_redraw_ = true;
  int last_cursor_row_ = -1, last_cursor_col_ = -1;
  bool last_cursor_shown_ = false;
  std::vector<bool> pair_ready_;
  std::string failure_;
  std::string title_;
  bool title_saved_ = false;
};

// Whether a terminal of this TERM takes xterm's title sequence.
bool terminal_takes_title(const std::string& term);

}  // namespace zeltra
