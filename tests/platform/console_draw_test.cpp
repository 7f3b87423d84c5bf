/*
 * Tests the drawing side of the console model by drawing on a fresh Console and reading its pixels
 * back, often over the whole 640 by 480 surface, so that one stray pixel fails the test. The
 * Console holds the state between calls: set_draw_colour sets what later figures and fills use,
 * move_to places the pen that line_to draws from, and flood_fill needs a closed outline in its
 * last argument's colour before it starts. Expected pixels come from geometry worked out apart
 * from the Console, with Box giving the outlines of rectangles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "console_test_util.h"
#include "platform/console_model.h"

namespace zeltra {
namespace {

// Both corners belong to the box, so a Box from 100 to 200 is 101 pixels wide. Keep x1 <= x2 and
// y1 <= y2, or on_border finds nothing inside the ranges.
struct Box {
  int x1, y1, x2, y2;
  bool on_border(int x, int y) const {
    const bool in_x = x >= x1 && x <= x2, in_y = y >= y1 && y <= y2;
    // An edge counts only within the range of the other axis. Without in_x, row y1 would be border
    // across the whole screen.
    return (in_x && (y == y1 || y == y2)) || (in_y && (x == x1 || x == x2));
  }
};

TEST(ConsoleDraw, ThreePanelFrameIsExactlyFourRectangleBorders) {
  Console c;
  c.set_video_mode(1);
  const VideoConfig v = c.video_config();
  const int w = v.width, h = v.height;
  // Integer division places the panels: with w = 640, w / 3 is 213 and 2 * w / 3 is 426, so the
  // inner boxes span x 4..211, 216..421 and 426..635.
  const Box boxes[] = {{0, 35, w - 1, h - 88},
                       {4, 39, w / 3 - 2, h - 92},
                       {w / 3 + 3, 39, 2 * w / 3 - 5, h - 92},
                       {2 * w / 3, 39, w - 5, h - 92}};
  ASSERT_EQ(boxes[0].y2, 392);
  ASSERT_EQ(boxes[2].x1, 216);
  c.set_draw_colour(9);
  for (const Box& b : boxes) c.rectangle(false, b.x1, b.y1, b.x2, b.y2);
  for (int y = 0; y < Console::kHeight; ++y)
    for (int x = 0; x < Console::kWidth; ++x) {
      bool border = false;
      for (const Box& b : boxes) border = border || b.on_border(x, y);
      ASSERT_EQ(c.pixel(x, y), border ? 9 : 0) << x << "," << y;
    }
}

// Banner steps 1 and 2: a rounded area filled in colour 9, then a smaller rounded area
// inside it drawn and filled in colour 0.
Console banner_frame() {
  Console c;
  c.set_video_mode(1);
  // A new Console starts with dirty cells, so the marks are dropped here; the cell test below then
  // sees just what the frame touched.
  c.clear_dirty();
  c.set_draw_colour(9);
  test::rounded_frame(c, 135, 60, 465, 290, 25);
  c.flood_fill(175, 100, 9);
  c.set_draw_colour(0);
  test::rounded_frame(c, 140, 65, 460, 285, 20);
  // Colour 0 is both the paint and the stopping colour here: the fill turns the 9 inside the inner
  // outline black and halts at that outline, which leaves the ring. It has to follow the first
  // fill, as on a black screen the seed would already be a stopping pixel.
  c.flood_fill(175, 100, 0);
  return c;
}

TEST(ConsoleDraw, BannerFrameLeavesAFivePixelRingAroundABlackPanel) {
  const Console c = banner_frame();
  int ring = 0;
  for (int y = 0; y < Console::kHeight; ++y)
    for (int x = 0; x < Console::kWidth; ++x) {
      const int p = c.pixel(x, y);
      ring += p == 9;
      if (x < 135 || x > 465 || y < 60 || y > 290) {
        ASSERT_EQ(p, 0) << "outside the frame at " << x << "," << y;
        continue;
      }
      // Corner squares: judge by the distance from the corner's centre, leaving out the
      // half-pixel bands where rasterising may go either way.
      const int cx = x < 160 ? 160 : x > 440 ? 440 : x;
      const int cy = y < 85 ? 85 : y > 265 ? 265 : y;
      // Both outlines share their corner centres, since 135 + 25 and 140 + 20 are both 160, so one
      // distance judges ring and panel. Pixel (143, 68) lies 17 off on both axes, 24.04 away, and
      // must be ring; (147, 72) is 18.38 away and must be panel.
      if (cx != x && cy != y) {
        const double d = std::hypot(x - cx, y - cy);
        if (d > 25.6) {
          ASSERT_EQ(p, 0) << "outside a corner at " << x << "," << y;
        } else if (d > 20.6 && d < 24.4) {
          ASSERT_EQ(p, 9) << "ring at " << x << "," << y;
        } else if (d < 19.4) {
          ASSERT_EQ(p, 0) << "panel at " << x << "," << y;
        }
        continue;
      }
      const bool in_ring = y < 65 || y > 285 || x < 140 || x > 460;
      ASSERT_EQ(p, in_ring ? 9 : 0) << x << "," << y;
    }
  // The straight parts alone hold 2 * 5 * 281 + 2 * 5 * 181 ring pixels.
  EXPECT_GT(ring, 4620);
}

// The checked cells lie just beyond the touched ones: column 17 holds x 128..135 and row 19 holds
// y 288..303, so both contain part of the frame.
TEST(ConsoleDraw, BannerFrameDrawsNothingIntoCellsOutsideIt) {
  Console c = banner_frame();
  // Cells wholly left of x = 135 or below y = 290 were never touched.
  EXPECT_FALSE(c.cell_dirty(10, 16));  // x 120..127
  EXPECT_FALSE(c.cell_dirty(20, 30));  // y 304..319
  EXPECT_TRUE(c.cell_dirty(5, 20));
}

// A flood fill inside rounded frames of every shape never leaks past the frame.
TEST(ConsoleDraw, FloodFillInsideRoundedFramesNeverLeaks) {
  struct Case {
    int w, h, r;
  };
  // The sizes mix odd and even spans. A radius of 35 in a 70 by 70 frame shrinks the straight
  // edges to single pixels, so the four arcs have to join up by themselves.
  const Case cases[] = {{10, 10, 1},  {11, 9, 2},   {30, 20, 3},   {31, 21, 5},
                        {40, 40, 8},  {61, 33, 13}, {100, 80, 20}, {101, 81, 25},
                        {90, 64, 31}, {70, 70, 35}, {200, 150, 47}};
  for (const Case& k : cases) {
    Console c;
    const int x1 = 200, y1 = 150, x2 = x1 + k.w, y2 = y1 + k.h;
    c.set_draw_colour(9);
    test::rounded_frame(c, x1, y1, x2, y2, k.r);
    c.set_draw_colour(4);
    c.flood_fill((x1 + x2) / 2, (y1 + y2) / 2, 9);
    SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << " r" << k.r);
    int filled = 0;
    for (int y = 0; y < Console::kHeight; ++y)
      for (int x = 0; x < Console::kWidth; ++x) {
        const int p = c.pixel(x, y);
        filled += p == 4;
        if (x < x1 || x > x2 || y < y1 || y > y2) {
          ASSERT_EQ(p, 0) << x << "," << y;
        }
      }
    EXPECT_EQ(c.pixel(x1, y1), 0);  // the corner itself lies outside a rounded frame
    // A lower bound from the strip between the arcs: 30 by 20 with radius 3 must fill more than 24
    // * 18 = 432 pixels. This catches a fill that stops early, which the leak check would not
    // notice.
    EXPECT_GT(filled, (k.w - 2 * k.r) * (k.h - 2));
  }
}

// The start and end points only give directions from the centre. As y grows downwards,
// counter-clockwise on the screen runs from top to left to bottom to right.
TEST(ConsoleDraw, ArcRunsCounterClockwiseFromStartRayToEndRay) {
  // Circle of radius 50 centred on (300, 200).
  struct Case {
    int xs, ys, xe, ye;
    bool top_left, top_right, bottom_left, bottom_right;
  };
  const Case cases[] = {
      {300, 150, 250, 200, true, false, false, false},  // top to left: one quarter
      {250, 200, 300, 150, false, true, true, true},    // left to top: three quarters
      {350, 200, 250, 200, true, true, false, false},   // right to left: upper half
      {250, 200, 350, 200, false, false, true, true},   // left to right: lower half
      {300, 150, 300, 150, true, true, true, true},     // same ray: full circle
  };
  for (const Case& k : cases) {
    Console c;
    c.set_draw_colour(14);
    c.arc(250, 150, 350, 250, k.xs, k.ys, k.xe, k.ye);
    SCOPED_TRACE(testing::Message() << k.xs << "," << k.ys << " -> " << k.xe << "," << k.ye);
    bool tl = false, tr = false, bl = false, br = false;
    int off_circle = 0;
    for (int y = 0; y < Console::kHeight; ++y)
      for (int x = 0; x < Console::kWidth; ++x) {
        if (c.pixel(x, y) == 0) continue;
        if (std::abs(std::hypot(x - 300, y - 200) - 50) > 0.75) ++off_circle;
        // The comparisons are strict so that pixels on the axes, where the arcs begin and end, do
        // not count as part of the neighbouring quarter.
        if (x < 300 && y < 200) tl = true;
        if (x > 300 && y < 200) tr = true;
        if (x < 300 && y > 200) bl = true;
        if (x > 300 && y > 200) br = true;
      }
    EXPECT_EQ(off_circle, 0);
    EXPECT_EQ(tl, k.top_left);
    EXPECT_EQ(tr, k.top_right);
    EXPECT_EQ(bl, k.bottom_left);
    EXPECT_EQ(br, k.bottom_right);
    // The pixels on both rays belong to the arc.
    const auto on_ray_end = [](int xr, int yr) {
      return std::pair{xr == 300 ? 300 : (xr < 300 ? 250 : 350), yr == 200 ? 200 : (yr < 200 ? 150 : 250)};
    };
    const auto [sx, sy] = on_ray_end(k.xs, k.ys);
    const auto [ex, ey] = on_ray_end(k.xe, k.ye);
    EXPECT_EQ(c.pixel(sx, sy), 14);
    EXPECT_EQ(c.pixel(ex, ey), 14);
  }
}

TEST(ConsoleDraw, FullEllipseInOddAndEvenBoxesSpansTheBoxAndHoldsAFill) {
  // The boxes are 42 by 21, 41 by 22, 2 by 31 and 121 by 8 pixels, so the centre falls on a pixel
  // in one direction and between two in the other. The two-pixel box has no column between its
  // sides, and the fill's seed lands on column 50 itself.
  const Box boxes[] = {{100, 100, 141, 120}, {100, 100, 140, 121}, {50, 60, 51, 90},
                       {300, 300, 420, 307}};
  for (const Box& b : boxes) {
    Console c;
    c.set_draw_colour(2);
    // Equal start and end rays ask for the full ellipse, not an empty arc.
    c.arc(b.x1, b.y1, b.x2, b.y2, b.x2, (b.y1 + b.y2) / 2, b.x2, (b.y1 + b.y2) / 2);
    int min_x = 9999, max_x = -1, min_y = 9999, max_y = -1;
    for (int y = 0; y < Console::kHeight; ++y)
      for (int x = 0; x < Console::kWidth; ++x)
        if (c.pixel(x, y)) {
          min_x = std::min(min_x, x), max_x = std::max(max_x, x);
          min_y = std::min(min_y, y), max_y = std::max(max_y, y);
        }
    EXPECT_EQ(min_x, b.x1);
    EXPECT_EQ(max_x, b.x2);
    EXPECT_EQ(min_y, b.y1);
    EXPECT_EQ(max_y, b.y2);
    c.set_draw_colour(5);
    // The fill serves as a gap detector: a hole in the outline would let colour 5 out of the box.
    c.flood_fill((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2, 2);
    for (int y = 0; y < Console::kHeight; ++y)
      for (int x = 0; x < Console::kWidth; ++x)
        if (x < b.x1 || x > b.x2 || y < b.y1 || y > b.y2) {
          ASSERT_EQ(c.pixel(x, y), 0) << b.x1 << "," << b.y1 << " " << x << "," << y;
        }
  }
}

TEST(ConsoleDraw, LinesIncludeBothEndsAndOnePixelPerMajorStep) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {{10, 10, 10, 10}, {10, 10, 50, 10}, {50, 10, 10, 10}, {10, 10, 10, 60},
                        {10, 10, 60, 30}, {60, 30, 10, 10}, {10, 60, 30, 10}, {5, 5, 45, 45},
                        {639, 0, 0, 479}};
  for (const Case& k : cases) {
    Console c;
    c.set_draw_colour(7);
    c.move_to(k.x1, k.y1);
    c.line_to(k.x2, k.y2);
    SCOPED_TRACE(testing::Message() << k.x1 << "," << k.y1 << " -> " << k.x2 << "," << k.y2);
    EXPECT_EQ(c.pixel(k.x1, k.y1), 7);
    EXPECT_EQ(c.pixel(k.x2, k.y2), 7);
    // A tie counts as x-major; for the 45 degree line either axis gives 41 steps.
    const bool x_major = std::abs(k.x2 - k.x1) >= std::abs(k.y2 - k.y1);
    int count = 0;
    std::vector<int> per_step(x_major ? Console::kWidth : Console::kHeight, 0);
    for (int y = 0; y < Console::kHeight; ++y)
      for (int x = 0; x < Console::kWidth; ++x)
        if (c.pixel(x, y)) ++count, ++per_step[x_major ? x : y];
    // From (10,10) to (60,30) the longer distance is 50, so 51 pixels are due. With at most one
    // per step below, neither doubled pixels nor thickened corners pass.
    EXPECT_EQ(count, std::max(std::abs(k.x2 - k.x1), std::abs(k.y2 - k.y1)) + 1);
    for (const int n : per_step) ASSERT_LE(n, 1);
  }
}

TEST(ConsoleDraw, DrawingOffScreenIsClippedNotWrapped) {
  Console c;
  c.set_draw_colour(15);
  c.move_to(-100, 5);
  c.line_to(700, 5);
  // The distance between these ends is 4000000000, more than a 32-bit int can hold, so the line's
  // arithmetic has to be wider than its arguments.
  c.move_to(-2000000000, -2000000000);
  c.line_to(2000000000, 2000000000);
  c.rectangle(true, -50, 470, 1000, 1000);
  c.arc(-100, -100, 100000, 100000, 0, 0, 0, 0);
  // A seed off the screen must paint nothing; a fill that started anyway would show at (0,6) or
  // (0,469), both expected black.
  c.flood_fill(-1, 700, 3);
  EXPECT_EQ(c.pixel(0, 5), 15);
  EXPECT_EQ(c.pixel(639, 5), 15);
  // The first line runs on to x = 700. Written past the end of its row, it would reappear at the
  // left of row 6.
  EXPECT_EQ(c.pixel(0, 6), 0);
  EXPECT_EQ(c.pixel(639, 479), 15);
  EXPECT_EQ(c.pixel(0, 469), 0);
}

TEST(ConsoleDraw, FloodFillStopsAtBoundaryAndPaintsOverOtherColours) {
  Console c;
  c.set_draw_colour(9);
  c.rectangle(false, 100, 100, 200, 150);
  c.set_draw_colour(4);
  c.rectangle(true, 120, 110, 130, 120);  // another colour inside: painted over
  c.set_draw_colour(9);
  c.flood_fill(100, 100, 9);  // on the boundary: nothing
  // The draw colour is 9 at this point, so a fill that ran from the boundary would have turned
  // this pixel 9.
  EXPECT_EQ(c.pixel(101, 101), 0);
  c.set_draw_colour(6);
  c.flood_fill(150, 130, 9);
  for (int y = 95; y <= 155; ++y)
    for (int x = 95; x <= 205; ++x) {
      const bool border = Box{100, 100, 200, 150}.on_border(x, y);
      const bool inside = x > 100 && x < 200 && y > 100 && y < 150;
      ASSERT_EQ(c.pixel(x, y), border ? 9 : inside ? 6 : 0) << x << "," << y;
    }
}

// No pixel has the boundary colour 15, so the screen's edges alone have to end the fill.
TEST(ConsoleDraw, FloodFillOfTheWholeScreenNeedsNoRecursion) {
  Console c;
  c.set_draw_colour(1);
  c.flood_fill(320, 240, 15);
  for (int y = 0; y < Console::kHeight; y += 7)
    for (int x = 0; x < Console::kWidth; x += 5) ASSERT_EQ(c.pixel(x, y), 1);
  // Fill colour equal to the boundary colour ends as well.
  c.set_draw_colour(2);
  // Here painted pixels become boundary as the fill goes. The screen is colour 1 beforehand, so
  // the seed itself does not stop it.
  c.flood_fill(0, 0, 2);
  EXPECT_EQ(c.pixel(639, 479), 2);
}

TEST(ConsoleDraw, FilledRectangleClearsTextOnlyOfCellsItCoversWholly) {
  Console c;
  c.set_text_position(3, 3);
  c.write_text("abcd");  // columns 3..6, x 16..47
  c.set_draw_colour(1);
  c.rectangle(true, 24, 32, 39, 47);  // covers columns 4 and 5 of row 3 exactly
  EXPECT_TRUE(c.cell(3, 3).text);
  EXPECT_FALSE(c.cell(3, 4).text);
  EXPECT_FALSE(c.cell(3, 5).text);
  EXPECT_TRUE(c.cell(3, 6).text);
  // Cell 6 spans x 40..47 and this rectangle starts at 41, so the text record must survive
  // although most of its pixels are painted over.
  c.rectangle(true, 41, 32, 47, 47);  // misses one pixel column of cell 6
  EXPECT_TRUE(c.cell(3, 6).text);
  EXPECT_EQ(c.pixel(24, 32), 1);
  EXPECT_EQ(c.pixel(39, 47), 1);
}

TEST(ConsoleDraw, RectangleBorderLeavesThePenWhereItWas) {
  Console c;
  c.move_to(10, 10);
  c.rectangle(false, 100, 100, 50, 50);  // corners in any order
  // The pen must still be at (10,10) for this line to cross (10,15). Started from a corner of the
  // rectangle, it would stay at y 20 or below on the screen.
  c.line_to(10, 20);
  EXPECT_EQ(c.pixel(10, 15), 15);
  EXPECT_EQ(c.pixel(50, 75), 15);
  EXPECT_EQ(c.pixel(100, 75), 15);
}

}  // namespace
}  // namespace zeltra
