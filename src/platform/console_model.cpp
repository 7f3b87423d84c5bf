/*
 * Models a graphics screen in memory: pixels_ holds one colour byte per pixel, and cells_
 * remembers which character was written where. Text passes through put_glyph, which updates both;
 * lines, arcs and flood fills change pixels alone, and a filled rectangle also drops the text it
 * covers entirely. Changes to the picture mark the cells they touch in dirty_ and advance
 * generation_. The cursor is never drawn into the pixels; showing, hiding or moving it only marks
 * cells.
 */
#include "platform/console_model.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/font.h"

namespace zeltra {

// Indexed by the colour bytes in pixels_, each entry being 0xRRGGBB.
const std::array<uint32_t, 16> kVgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

// Drawing takes 16-bit coordinates, as the DOS library did; this also keeps the
// arithmetic below far from overflow whatever a caller passes.
int coord(int v) { return std::clamp(v, -32768, 32767); }

// Byte i of the result is 0xFF where bit (7 - i) of `bits` is set: one glyph row as a mask
// over eight 1-byte pixels, leftmost first.
constexpr uint64_t row_mask(uint8_t bits) {
  // For 0x81, bits 7 and 0 select bytes 0 and 7, which gives 0xFF000000000000FF.
  uint64_t m = 0;
  for (int i = 0; i < 8; ++i)
    if (bits & (0x80 >> i)) m |= uint64_t{0xFF} << (8 * i);
  return m;
}

// All 256 masks are built at compile time, so put_glyph needs one lookup per glyph row instead of
// a loop over bits.
struct RowMasks {
  std::array<uint64_t, 256> m{};
  constexpr RowMasks() {
    for (int b = 0; b < 256; ++b) m[b] = row_mask(uint8_t(b));
  }
};
constexpr RowMasks kRowMasks;
static_assert(std::endian::native == std::endian::little, "glyph rows are stored as little-endian words");

// The components are 64-bit because rays are in doubled coordinates: they reach about 131,000, and
// their products no longer fit 32 bits.
struct Vec {
  int64_t x, y;
};
int64_t cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
int64_t dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }

// 0 for directions at angles [0, pi) counter-clockwise from s, 1 for [pi, 2 pi).
int half_from(Vec s, Vec v) {
  // The cross product's sign tells the side of s; when it is zero, the dot product separates s's
  // own direction (0) from the opposite one (1).
  const int64_t c = cross(s, v);
  return (c > 0 || (c == 0 && dot(s, v) > 0)) ? 0 : 1;
}

// Whether v lies on the counter-clockwise sweep from s to e, both rays included. A sweep
// whose end ray is its start ray is the whole turn. Exact integer arithmetic, so the
// pixels on the end rays always belong to the arc.
bool in_sweep(Vec s, Vec e, Vec v) {
  if (v.x == 0 && v.y == 0) return true;
  if (cross(s, e) == 0 && dot(s, e) > 0) return true;
  const int hv = half_from(s, v);
  const int he = half_from(s, e);
  // A cross product orders two directions only within a half turn, so the halves are compared
  // first. With s = (1, 0) and e = (0, -1), v = (0, 1) is in half 0 and e in half 1, so v is
  // inside at once; v = (-1, 0) shares e's half and needs the last test, where the cross product
  // is 1.
  if (hv != he) return hv < he;
  return cross(v, e) >= 0;
}

// Points (dx, dy) of one quadrant of the ellipse with semi-axes a, b, from (a, 0) to
// (0, b) (Kennedy's integer midpoint method), joined into an 8-connected path: the two
// halves of the method can leave a gap where they meet on a flat ellipse.
template <typename Emit>
void ellipse_quadrant(int64_t a, int64_t b, Emit emit) {
  // With a zero semi-axis the ellipse is a straight segment, which is emitted directly.
  if (a == 0) {
    for (int64_t y = 0; y <= b; ++y) emit(0, y);
    return;
  }
  if (b == 0) {
    for (int64_t x = 0; x <= a; ++x) emit(x, 0);
    return;
  }
  std::vector<std::pair<int64_t, int64_t>> steep, flat;
  const int64_t two_a2 = 2 * a * a, two_b2 = 2 * b * b;
  int64_t x = a, y = 0;
  int64_t x_change = b * b * (1 - 2 * a), y_change = a * a, err = 0;
  int64_t stop_x = two_b2 * a, stop_y = 0;
  // Steep part: y advances on each pass and x only when the error calls for it. stop_x and stop_y
  // track 2b²x and 2a²y by additions, and the part ends where the curve becomes flatter than the
  // diagonal.
  while (stop_x >= stop_y) {
    steep.emplace_back(x, y);
    ++y;
    stop_y += two_a2;
    err += y_change;
    y_change += two_a2;
    if (2 * err + x_change > 0) {
      --x;
      stop_x -= two_b2;
      err += x_change;
      x_change += two_b2;
    }
  }
  x = 0;
  y = b;
  x_change = b * b;
  y_change = a * a * (1 - 2 * b);
  err = 0;
  stop_x = 0;
  stop_y = two_a2 * b;
  // Flat part, with the roles swapped: x advances on each pass, starting from (0, b).
  while (stop_x <= stop_y) {
    flat.emplace_back(x, y);
    ++x;
    stop_x += two_b2;
    err += x_change;
    x_change += two_b2;
    if (2 * err + y_change > 0) {
      --y;
      stop_y -= two_a2;
      err += y_change;
      y_change += two_a2;
    }
  }
  // The flat half was collected from (0, b) outwards, so it is appended in reverse to continue the
  // path. For a = b = 2 the result is (2, 0), (2, 1), (1, 2), (0, 2).
  steep.insert(steep.end(), flat.rbegin(), flat.rend());
  for (std::size_t i = 0; i < steep.size(); ++i) {
    if (i > 0) {
      // Bridge a gap to the previous point with a short straight run.
      const auto [px, py] = steep[i - 1];
      const auto [qx, qy] = steep[i];
      // From (10, 0) to (7, 1) n is 3, and the loop adds (9, 0) and (8, 0). Equal neighbours give
      // n = 0, and the loop, with its division, is not entered.
      const int64_t n = std::max(std::abs(qx - px), std::abs(qy - py));
      for (int64_t k = 1; k < n; ++k) emit(px + (qx - px) * k / n, py + (qy - py) * k / n);
    }
    emit(steep[i].first, steep[i].second);
  }
}

}  // namespace

Console::Console() { mark_all_dirty(); }

void Console::set_video_mode(int adapter_code) {
  mode_ = 18;
  adapter_ = adapter_code;
  clear_screen();
}

// The window, the colours and the adapter code stay as they were; only the mode changes and the
// screen is emptied.
void Console::restore_video_mode() {
  mode_ = 3;
  clear_screen();
}

VideoConfig Console::video_config() const {
  VideoConfig v;
  v.mode = mode_;
  v.adapter = adapter_;
  v.monitor = adapter_ != 0 ? 1 : 0;
  return v;
}

void Console::clear_screen() {
  pixels_.fill(0);
  cells_.fill(Cell{});
  // The cursor goes to the first position of the current text window, which clearing does not
  // reset.
  row_ = col_ = 1;
  wrap_pending_ = false;
  mark_all_dirty();
}

void Console::set_text_window(int top, int left, int bottom, int right) {
  // Taken before the window changes, because the absolute cursor position is computed from the
  // window's corner.
  const int old_row = cursor_row(), old_col = cursor_col();
  win_top_ = std::clamp(top, 1, kRows);
  win_left_ = std::clamp(left, 1, kCols);
  // Bounding bottom by the new top, and right by the new left, keeps at least one row and column:
  // top 10 with bottom 5 becomes the single row 10.
  win_bottom_ = std::clamp(bottom, win_top_, kRows);
  win_right_ = std::clamp(right, win_left_, kCols);
  row_ = col_ = 1;
  wrap_pending_ = false;
  cursor_moved(old_row, old_col);
}

TextState Console::text_state() const {
  return {text_window(), get_text_position(), wrap_pending_, text_colour_};
}

void Console::restore_text_state(const TextState& s) {
  // The order matters: setting the window sends the cursor home, and setting the position clears
  // wrap_pending_, so the flag is put back last.
  set_text_window(s.window.top, s.window.left, s.window.bottom, s.window.right);
  set_text_position(s.position.row, s.position.col);
  wrap_pending_ = s.wrap_pending;
  text_colour_ = s.colour;
}

void Console::set_text_position(int row, int col) {
  const int old_row = cursor_row(), old_col = cursor_col();
  row_ = std::clamp(row, 1, win_bottom_ - win_top_ + 1);
  col_ = std::clamp(col, 1, win_right_ - win_left_ + 1);
  wrap_pending_ = false;
  cursor_moved(old_row, old_col);
}

TextPos Console::get_text_position() const { return {row_, col_}; }

// row_ and col_ count from 1 inside the window: row_ 1 in a window whose top is 5 is screen row 5.
int Console::cursor_row() const { return win_top_ + row_ - 1; }
int Console::cursor_col() const { return win_left_ + col_ - 1; }

void Console::cursor_moved(int old_row, int old_col) {
  if (!cursor_shown_) return;
  if (old_row == cursor_row() && old_col == cursor_col()) return;
  // Both cells are marked, the old one to lose the cursor and the new one to gain it.
  touch_cell(old_row, old_col);
  touch_cell(cursor_row(), cursor_col());
}

void Console::show_cursor(bool on) {
  if (on == cursor_shown_) return;
  cursor_shown_ = on;
  touch_cell(cursor_row(), cursor_col());
}

// Wrapping is deferred: a character in the last column leaves the cursor there and sets
// wrap_pending_, and the line break happens only when another character follows. A text that
// exactly fills the bottom row therefore does not scroll the window.
void Console::write_text(std::string_view text) {
  const int old_row = cursor_row(), old_col = cursor_col();
  const int width = win_right_ - win_left_ + 1;
  for (const char c : text) {
    if (c == '\n') {
      // A '\n' after a full line replaces the pending wrap, so the cursor goes down one row, not
      // two.
      wrap_pending_ = false;
      newline();
      continue;
    }
    if (wrap_pending_) {
      wrap_pending_ = false;
      newline();
    }
    put_glyph(cursor_row(), cursor_col(), static_cast<uint8_t>(c));
    if (col_ < width) ++col_;
    else wrap_pending_ = true;
  }
  cursor_moved(old_row, old_col);
}

void Console::newline() {
  col_ = 1;
  if (row_ < win_bottom_ - win_top_ + 1) ++row_;
  else scroll_text_window(+1);
}

void Console::put_glyph(int abs_row, int abs_col, uint8_t ch) {
  const uint8_t* glyph = glyph_cp437(ch);
  // The multiplication copies the colour into all eight bytes. Masked with the glyph row it leaves
  // the colour on set pixels and 0 elsewhere, so a character overwrites its whole cell with a
  // colour 0 background.
  const uint64_t fg = uint64_t{0x0101010101010101} * uint64_t(text_colour_);
  uint8_t* dst = &pixels_[(abs_row - 1) * kCellH * kWidth + (abs_col - 1) * kCellW];
  for (int r = 0; r < kCellH; ++r, dst += kWidth) {
    const uint64_t row = kRowMasks.m[glyph[r]] & fg;
    std::memcpy(dst, &row, sizeof row);  // little-endian: byte 0 is the leftmost pixel
  }
  Cell& cell = cells_[(abs_row - 1) * kCols + (abs_col - 1)];
  cell.ch = ch;
  cell.colour = static_cast<uint8_t>(text_colour_);
  cell.text = true;
  touch_cell(abs_row, abs_col);
}

void Console::set_text_colour(int colour) { text_colour_ = colour & 15; }
void Console::set_draw_colour(int colour) { draw_colour_ = colour & 15; }

void Console::plot(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  pixels_[y * kWidth + x] = static_cast<uint8_t>(colour);
  touch_cell_of_pixel(x, y);
}

void Console::hline(int x1, int x2, int y, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  // Spans wholly off screen are rejected before clipping, so the length given to memset is at
  // least 1.
  if (y < 0 || y >= kHeight || x2 < 0 || x1 >= kWidth) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, kWidth - 1);
  std::memset(&pixels_[y * kWidth + x1], colour, x2 - x1 + 1);
  touch_cells(x1, y, x2, y);
}

void Console::move_to(int x, int y) {
  pen_x_ = coord(x);
  pen_y_ = coord(y);
}

void Console::line_to(int x, int y) {
  x = coord(x);
  y = coord(y);
  if (y == pen_y_) {
    hline(pen_x_, x, y, draw_colour_);
  } else {
    // Bresenham over all octants; both end points are drawn.
    int cx = pen_x_, cy = pen_y_;
    // dy is kept negative, so err combines both distances and the two tests below may both pass,
    // which makes a diagonal step. From (0, 0) to (3, 1) the pixels are (0, 0), (1, 0), (2, 1),
    // (3, 1).
    const int dx = std::abs(x - cx), sx = cx < x ? 1 : -1;
    const int dy = -std::abs(y - cy), sy = cy < y ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      plot(cx, cy, draw_colour_);
      if (cx == x && cy == y) break;
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        cx += sx;
      }
      if (e2 <= dx) {
        err += dx;
        cy += sy;
      }
    }
  }
  pen_x_ = x;
  pen_y_ = y;
}

void Console::rectangle(bool filled, int x1, int y1, int x2, int y2) {
  x1 = coord(x1);
  y1 = coord(y1);
  x2 = coord(x2);
  y2 = coord(y2);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (!filled) {
    // The outline is drawn with the pen, whose position is put back afterwards so that the
    // caller's next line_to starts where it would have.
    const int px = pen_x_, py = pen_y_;
    move_to(x1, y1);
    line_to(x2, y1);
    line_to(x2, y2);
    line_to(x1, y2);
    line_to(x1, y1);
    pen_x_ = px;
    pen_y_ = py;
    return;
  }
  const int cx1 = std::max(x1, 0), cx2 = std::min(x2, kWidth - 1);
  const int cy1 = std::max(y1, 0), cy2 = std::min(y2, kHeight - 1);
  if (cx1 > cx2 || cy1 > cy2) return;
  for (int y = cy1; y <= cy2; ++y)
    std::memset(&pixels_[y * kWidth + cx1], draw_colour_, cx2 - cx1 + 1);
  touch_cells(cx1, cy1, cx2, cy2);
  // Cells wholly under the fill lose their text.
  const int c1 = (cx1 + kCellW - 1) / kCellW, c2 = (cx2 + 1) / kCellW - 1;
  // The first cell is rounded up and the last one down: pixels 4 to 23 cover the zero-based
  // columns 1 and 2 entirely, while column 0, covered in part, keeps its text.
  const int r1 = (cy1 + kCellH - 1) / kCellH, r2 = (cy2 + 1) / kCellH - 1;
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) cells_[r * kCols + c].text = false;
}

void Console::arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye) {
  plot_arc(coord(x1), coord(y1), coord(x2), coord(y2), coord(xs), coord(ys), coord(xe),
           coord(ye));
}

void Console::plot_arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Doubled coordinates put the centre of a box of even pixel count on the grid too.
  const int64_t cx2 = int64_t{x1} + x2, cy2 = int64_t{y1} + y2;
  const auto ray = [&](int x, int y) {
    Vec v{2 * int64_t{x} - cx2, cy2 - 2 * int64_t{y}};  // y up: counter-clockwise on screen
    // A point at the very centre has no direction, so it is taken to point right.
    if (v.x == 0 && v.y == 0) v.x = 1;
    return v;
  };
  const Vec s = ray(xs, ys), e = ray(xe, ye);
  const int64_t a = (int64_t{x2} - x1) / 2, b = (int64_t{y2} - y1) / 2;
  // ox and oy are 1 when the box has an even pixel count, which shifts the right and lower halves
  // by one. For x1 = 10 and x2 = 15, a is 2, left is 12 and ox is 1, so the extremes fall on 10
  // and 15.
  const int64_t ox = (int64_t{x2} - x1) & 1, oy = (int64_t{y2} - y1) & 1;
  const int64_t left = x1 + a, top = y1 + b;  // centre, rounded up and to the left
  const auto put = [&](int64_t px, int64_t py) {
    if (in_sweep(s, e, ray(int(px), int(py)))) plot(int(px), int(py), draw_colour_);
  };
  // One quadrant is mirrored into four, and put keeps the points within the sweep.
  ellipse_quadrant(a, b, [&](int64_t dx, int64_t dy) {
    put(left + ox + dx, top - dy);
    put(left - dx, top - dy);
    put(left - dx, top + oy + dy);
    put(left + ox + dx, top + oy + dy);
  });
}

void Console::flood_fill(int x, int y, int boundary_colour) {
  boundary_colour &= 15;
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  if (pixels_[y * kWidth + x] == boundary_colour) return;
  // Colour alone cannot show what has been done: the fill passes over every colour except the
  // boundary, its own included, so without this record it would revisit its pixels endlessly.
  std::vector<uint8_t> visited(kWidth * kHeight, 0);
  const auto open = [&](int px, int py) {
    const int i = py * kWidth + px;
    return !visited[i] && pixels_[i] != boundary_colour;
  };
  std::vector<int> stack;
  stack.push_back(y * kWidth + x);
  while (!stack.empty()) {
    const int at = stack.back();
    stack.pop_back();
    const int py = at / kWidth, px = at % kWidth;
    // A pixel may have been filled through another run since it was pushed.
    if (!open(px, py)) continue;
    int xl = px, xr = px;
    while (xl > 0 && open(xl - 1, py)) --xl;
    while (xr < kWidth - 1 && open(xr + 1, py)) ++xr;
    for (int i = xl; i <= xr; ++i) {
      visited[py * kWidth + i] = 1;
      pixels_[py * kWidth + i] = static_cast<uint8_t>(draw_colour_);
    }
    touch_cells(xl, py, xr, py);
    for (const int ny : {py - 1, py + 1}) {
      if (ny < 0 || ny >= kHeight) continue;
      bool in_run = false;
      for (int i = xl; i <= xr; ++i) {
        const bool o = open(i, ny);
        // One seed is enough for each run of open pixels, as the run is widened to both sides when
        // the seed is popped.
        if (o && !in_run) stack.push_back(ny * kWidth + i);
        in_run = o;
      }
    }
  }
}

void Console::scroll_text_window(int direction) {
  // Only the sign counts: each call moves the window's contents by one row, and the cursor
  // position stays.
  if (direction == 0) return;
  const int x0 = (win_left_ - 1) * kCellW;
  const int span = (win_right_ - win_left_ + 1) * kCellW;
  const int first = win_top_, last = win_bottom_;
  const auto move_row = [&](int to, int from) {  // absolute rows
    std::copy_n(&cells_[(from - 1) * kCols + win_left_ - 1], win_right_ - win_left_ + 1,
                &cells_[(to - 1) * kCols + win_left_ - 1]);
    for (int py = 0; py < kCellH; ++py)
      std::memmove(&pixels_[((to - 1) * kCellH + py) * kWidth + x0],
                   &pixels_[((from - 1) * kCellH + py) * kWidth + x0], span);
  };
  int opened;
  if (direction > 0) {
    // Rows are copied starting at the end that gets overwritten, so each is read before it is
    // replaced; scrolling down runs the other way for the same reason.
    for (int r = first; r < last; ++r) move_row(r, r + 1);
    opened = last;
  } else {
    for (int r = last; r > first; --r) move_row(r, r - 1);
    opened = first;
  }
  std::fill_n(&cells_[(opened - 1) * kCols + win_left_ - 1], win_right_ - win_left_ + 1, Cell{});
  for (int py = 0; py < kCellH; ++py)
    std::memset(&pixels_[((opened - 1) * kCellH + py) * kWidth + x0], 0, span);
  touch_cells(x0, (first - 1) * kCellH, x0 + span - 1, last * kCellH - 1);
}

void Console::touch_cell_of_pixel(int x, int y) { touch_cell(y / kCellH + 1, x / kCellW + 1); }

void Console::touch_cell(int row, int col) {
  dirty_[(row - 1) * kCols + (col - 1)] = true;
  any_dirty_ = true;
  ++generation_;
}

void Console::touch_cells(int x1, int y1, int x2, int y2) {
  // Takes pixel coordinates that the caller has already clipped to the screen; nothing is checked
  // here.
  const int c1 = x1 / kCellW, c2 = x2 / kCellW, r1 = y1 / kCellH, r2 = y2 / kCellH;
  for (int r = r1; r <= r2; ++r)
    std::fill(&dirty_[r * kCols + c1], &dirty_[r * kCols + c2] + 1, true);
  any_dirty_ = true;
  ++generation_;
}

void Console::clear_dirty() {
  // generation_ is left alone, so clearing the marks does not count as a change.
  dirty_.fill(false);
  any_dirty_ = false;
}

void Console::mark_all_dirty() {
  dirty_.fill(true);
  any_dirty_ = true;
  ++generation_;
}

}  // namespace zeltra
