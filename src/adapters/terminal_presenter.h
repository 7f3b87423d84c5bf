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
// 80 x 30 cells to start; a terminal made smaller afterwards shows a notice until it is
// large enough again. Input is not read here: the platform reads the terminal's bytes.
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
  void resized() override;
  void emergency_restore() noexcept override;

  bool too_small() const { return too_small_; }

  static constexpr const char* kTooSmallNotice = "Terminal too small: 80 x 30 needed";

 private:
  bool size_of_terminal(int& rows, int& cols) const;
  void draw_cell(const Console& console, int row, int col);
  short colour_pair(int fg, int bg);
  void show_notice();

  int in_fd_;
  int out_fd_;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  ::screen* screen_ = nullptr;
  bool sixteen_ = false;
  bool pairs_256_ = false;
  bool too_small_ = false;
  bool full_redraw_ = true;
  int last_cursor_row_ = -1, last_cursor_col_ = -1;
  bool last_cursor_shown_ = false;
  std::vector<bool> pair_ready_;
  std::string failure_;
};

}  // namespace zeltra
