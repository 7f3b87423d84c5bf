#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace zeltra {

// What the graphics console reports about its mode.
struct VideoConfig {
  int width = 640;     // pixels
  int height = 480;
  int mode = 18;       // 18: 640 x 480 x 16; 3 (text) before the mode is set / after restore
  int adapter = 0;     // presenter code: 0 none, 1 headless, 2 terminal, 3 window
  int monitor = 0;     // 0 none, 1 colour
  int text_rows = 30;
  int text_cols = 80;
};

// One text cell of the grid. `text` is set when a character was written there and has not
// since been covered by a fill, a clear or a scroll.
struct Cell {
  uint8_t ch = ' ';     // code page 437 code
  uint8_t colour = 15;  // text colour it was written in
  bool text = false;
};

struct TextPos {
  int row = 1;  // 1-based, relative to the text window
  int col = 1;
};

// The text window in absolute rows and columns, 1-based and inclusive.
struct TextWindow {
  int top = 1;
  int left = 1;
  int bottom = 30;
  int right = 80;
};

// Where text goes next, whole: for a writer that must leave it exactly as it found it.
struct TextState {
  TextWindow window;
  TextPos position;
  bool wrap_pending = false;
  int colour = 15;
};

// The screen as the program draws it: a 640 x 480 surface of 4-bit pixels (palette indexes
// 0-15) and an 80 x 30 grid of 8 x 16 text cells. Every primitive acts on this model exactly,
// in pixels; presenters only show it. Coordinates: pixels (x, y) from the top left; text
// positions (row, column) 1-based within the current text window.
class Console {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr int kCols = 80;
  static constexpr int kRows = 30;
  static constexpr int kCellW = 8;
  static constexpr int kCellH = 16;

  Console();

  // Mode 18 on / back to the default mode. The model itself always exists; these record the
  // mode for video_config() and clear the surface.
  void set_video_mode(int adapter_code);
  void restore_video_mode();
  VideoConfig video_config() const;

  // Whole surface and grid to colour 0, text window untouched, text position to (1, 1).
  void clear_screen();

  // Text window in absolute rows and columns (1-based, inclusive). Text positions are
  // relative to it; writing and scrolling stay inside it. Out-of-range values are clamped
  // to the screen (a bottom above the top becomes the top, likewise right and left). The text
  // position goes to (1, 1) of the new window.
  void set_text_window(int top, int left, int bottom, int right);
  TextWindow text_window() const { return {win_top_, win_left_, win_bottom_, win_right_}; }

  // Position relative to the window; past its last row or column lands on that row or
  // column, below 1 on 1.
  void set_text_position(int row, int col);
  TextPos get_text_position() const;

  // Writes text at the text position in the text colour, each glyph's cell background filled
  // with colour 0, advancing the position. '\n' goes to column 1 of the next window row.
  // Writing past the window's last column continues at column 1 of the next row; past the
  // window's last row the window scrolls up one line. Bytes are code page 437 codes.
  // The wrap waits for the next character: writing the window's very last cell does not
  // scroll, and the position meanwhile reports the last column (see wrap_pending()).
  void write_text(std::string_view text);
  // True after a character went into the window's last column and the next one will start a
  // new row. Setting the position, the window or clearing ends it.
  bool wrap_pending() const { return wrap_pending_; }
  TextState text_state() const;
  void restore_text_state(const TextState& s);

  void set_text_colour(int colour);
  int text_colour() const { return text_colour_; }
  void set_draw_colour(int colour);
  int draw_colour() const { return draw_colour_; }

  void move_to(int x, int y);
  void line_to(int x, int y);  // in the drawing colour, both ends included; position moves
  void rectangle(bool filled, int x1, int y1, int x2, int y2);
  // Elliptical arc in the bounding box (x1, y1)-(x2, y2), drawn counter-clockwise from the
  // ray towards (xs, ys) to the ray towards (xe, ye), as the DOS graphics library does.
  void arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye);
  // Fills, in the drawing colour, the 4-connected area around (x, y) up to pixels of the
  // boundary colour. Nothing happens when (x, y) is itself of the boundary colour.
  void flood_fill(int x, int y, int boundary_colour);

  // Scrolls the text window's cells and pixels by one line: +1 up (a blank line opens at the
  // bottom), -1 down (a blank line opens at the top).
  void scroll_text_window(int direction);

  void show_cursor(bool on);
  bool cursor_shown() const { return cursor_shown_; }
  // Absolute screen position of the text cursor (1-based).
  int cursor_row() const;
  int cursor_col() const;

  uint8_t pixel(int x, int y) const { return pixels_[y * kWidth + x]; }
  const Cell& cell(int row, int col) const { return cells_[(row - 1) * kCols + (col - 1)]; }
  const uint8_t* pixels() const { return pixels_.data(); }

  // Change tracking for presenters: every change marks the touched cells dirty. A presenter
  // takes the dirty set and redraws only those cells.
  bool cell_dirty(int row, int col) const { return dirty_[(row - 1) * kCols + (col - 1)]; }
  bool any_dirty() const { return any_dirty_; }
  void clear_dirty();
  void mark_all_dirty();
  uint64_t generation() const { return generation_; }  // bumps on every change

 private:
  void plot(int x, int y, int colour);
  void touch_cell_of_pixel(int x, int y);
  void touch_cell(int row, int col);
  void put_glyph(int abs_row, int abs_col, uint8_t ch);
  void newline();
  void touch_cells(int x1, int y1, int x2, int y2);  // every cell under a pixel box
  void cursor_moved(int old_row, int old_col);
  void hline(int x1, int x2, int y, int colour);
  void plot_arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye);

  std::array<uint8_t, kWidth * kHeight> pixels_{};
  std::array<Cell, kRows * kCols> cells_{};
  std::array<bool, kRows * kCols> dirty_{};
  bool any_dirty_ = true;
  uint64_t generation_ = 0;
  int mode_ = 3;
  int adapter_ = 0;
  int win_top_ = 1, win_left_ = 1, win_bottom_ = kRows, win_right_ = kCols;
  int row_ = 1, col_ = 1;  // relative to the window
  int text_colour_ = 15;
  int draw_colour_ = 15;
  int pen_x_ = 0, pen_y_ = 0;
  bool cursor_shown_ = false;
  bool wrap_pending_ = false;
};

// The 16 VGA palette colours as 0xRRGGBB.
extern const std::array<uint32_t, 16> kVgaPalette;

}  // namespace zeltra
