// What the window sends again after a change: the changed cells and the cursor's cells only.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "adapters/window_presenter.h"
#include "platform/console_model.h"

namespace zeltra {
namespace {

// One edit to a prepared console, with the cursor before and after it. The rectangles in want are
// in order, since the test compares them index by index.
struct RectCase {
  const char* name;
  std::function<void(Console&)> change;
  CursorMark before, now;
  std::vector<PixelRect> want;
};
// googletest finds this by argument-dependent lookup, so it must stay in RectCase's namespace; a
// case is then printed by its name.
void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

class WindowRects : public testing::TestWithParam<RectCase> {};

TEST_P(WindowRects, CoverOnlyWhatChanged) {
  Console c;
  c.set_video_mode(3);
  c.set_text_position(7, 10);
  c.write_text("AUTO");
  // AUTO now counts as already sent; otherwise its cells would turn up in the result of each case.
  c.clear_dirty();
  GetParam().change(c);
  const std::vector<PixelRect> got = changed_rects(c, GetParam().before, GetParam().now);
  // Fatal, because the loop below indexes want by the length of got.
  ASSERT_EQ(got.size(), GetParam().want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i], GetParam().want[i]) << "rect " << i << ": " << got[i].x << "," << got[i].y
                                          << " " << got[i].w << "x" << got[i].h;
  }
}

const CursorMark kOn{true, 7, 10};
const CursorMark kOff{false, 7, 10};
// Rows and columns count from 1 and a cell is 8 x 16 pixels: x = (10 - 1) * 8 = 72, y = (7 - 1) *
// 16 = 96.
const PixelRect kCursorCell{72, 96, 8, 16};

// A cursor costs a rectangle only where it shows or showed: a hidden move costs none, a visible
// one gives the old cell, then the new.
INSTANTIATE_TEST_SUITE_P(
    Changes, WindowRects,
    testing::Values(
        RectCase{"nothing", [](Console&) {}, kOn, kOn, {}},
        RectCase{"cursor_blinks_on", [](Console&) {}, kOff, kOn, {kCursorCell}},
        RectCase{"cursor_blinks_off", [](Console&) {}, kOn, kOff, {kCursorCell}},
        RectCase{"hidden_cursor_moves", [](Console&) {}, kOff, {false, 8, 10}, {}},
        RectCase{"cursor_moves",
                 [](Console&) {}, kOn, {true, 8, 12}, {kCursorCell, {88, 112, 8, 16}}},
        RectCase{"one_value_redrawn",
                 [](Console& c) {
                   // Neighbouring cells join into one rectangle: x = 34 * 8 = 272, width 3 * 8 =
                   // 24, the trailing space included.
                   c.set_text_position(8, 35);
                   c.write_text("ON ");
                 },
                 kOn, kOn, {{272, 112, 24, 16}}},
        RectCase{"value_under_the_cursor_redrawn",
                 [](Console& c) {
                   // The cell is both rewritten and newly under the cursor, yet it is expected
                   // once, not twice.
                   c.set_text_position(7, 10);
                   c.write_text("B");
                 },
                 kOff, kOn, {kCursorCell}},
        RectCase{"two_rows",
                 [](Console& c) {
                   // Columns 1 and 80 stay two rectangles, so the unchanged cells between them are
                   // not sent. The order is by row, then by column.
                   c.set_text_position(3, 1);
                   c.write_text("x");
                   c.set_text_position(3, 80);
                   c.write_text("y");
                   c.set_text_position(4, 2);
                   c.write_text("z");
                 },
                 kOff, kOff, {{0, 32, 8, 16}, {632, 32, 8, 16}, {8, 48, 8, 16}}}),
    [](const testing::TestParamInfo<RectCase>& info) { return std::string(info.param.name); });

// The scale a window opens at: 2x where it fits, less on a smaller screen, never below 1x.
TEST(WindowScale, LargestWholeScaleThatFitsTheScreen) {
  // The picture is 640 x 480 at 1x, so 2x needs 1280 x 960, and one pixel less either way gives
  // 1x. 2x is also the ceiling: 3840 x 2160 would hold 4x.
  struct Case {
    int w, h, want;
  } cases[] = {
      {3840, 2160, 2}, {1920, 1080, 2}, {1280, 1024, 2}, {1280, 960, 2},
      {1279, 960, 1},  {1280, 959, 1},  {1024, 768, 1},  {800, 600, 1},
      {640, 480, 1},   {320, 200, 1},   {0, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window_scale_for(c.w, c.h), c.want) << c.w << " x " << c.h;
  }
}

// The window blinks its cursor while keys come, and shows it steadily from 10 s after the
// last one (the window's opening counts as one).
TEST(WindowCursorBlink, StopsTenSecondsAfterTheLastKey) {
  // The limit itself already counts as idle: one microsecond before it the program still blinks
  // the cursor.
  constexpr int64_t key = 5'000'000;
  struct Case {
    int64_t now;
    CursorBlink want;
  } cases[] = {
      {key, CursorBlink::ByProgram},
      {key + kBlinkIdleUs - 1, CursorBlink::ByProgram},
      {key + kBlinkIdleUs, CursorBlink::ByDisplay},
      {key + 3'600'000'000, CursorBlink::ByDisplay},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window_cursor_blink(c.now, key), c.want) << c.now - key << " us after the key";
  }
}

}  // namespace
}  // namespace zeltra
