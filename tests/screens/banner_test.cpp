// The banner's picture and its wait.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/keys.h"
#include "screens/banner.h"
#include "screens_fixture.h"
#include "virtual/virtual_platform.h"

namespace zeltra::test {
namespace {

constexpr int64_t kSecond = 1'000'000;

class Banner : public ::testing::Test {
 protected:
  void SetUp() override { p->core.colours = kStandardColours; }
  // The text of `n` cells from (row, col), a blank where a cell holds no text.
  std::string text_at(int row, int col, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      const Cell& cell = vp.console().cell(row, col + i);
      s += cell.text ? static_cast<char>(cell.ch) : ' ';
    }
    return s;
  }
  TempDir dir;
  VirtualPlatform vp;
  std::unique_ptr<Program> p = std::make_unique<Program>(vp);
};

TEST_F(Banner, FramesLogoAndTextsStandWhereTheyBelong) {
  draw_banner(*p);
  const Console& c = vp.console();
  const Colours& col = p->core.colours;
  // The 5-pixel ring and the black panel inside it; outside the frame nothing.
  EXPECT_EQ(c.pixel(300, 62), col.frame_colour);
  EXPECT_EQ(c.pixel(137, 170), col.frame_colour);
  EXPECT_EQ(c.pixel(300, 288), col.frame_colour);
  EXPECT_EQ(c.pixel(150, 80), col.back_colour);
  EXPECT_EQ(c.pixel(136, 61), 0) << "corner outside the arc stays unfilled";
  EXPECT_EQ(c.pixel(300, 50), 0);
  // Every logo pixel lies within its box, and the logo is there.
  int logo_pixels = 0;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < Console::kWidth; ++x) {
      if (c.pixel(x, y) != col.logo_colour) continue;
      ++logo_pixels;
      ASSERT_TRUE(x >= 155 && x <= 415 && y >= 90 && y <= 275) << x << "," << y;
    }
  }
  EXPECT_GT(logo_pixels, 10000);
  EXPECT_EQ(c.pixel(370, 125), col.back_colour) << "the ring's counter is cut out";
  EXPECT_EQ(text_at(20, 30, 19), "ZELTRA  Version 1.7");
  EXPECT_EQ(text_at(27, 25, 32), "Strike any key when ready . . . ");
  EXPECT_EQ(c.cell(27, 25).colour, col.select_colour);
  for (int row = 22; row <= 26; ++row) {
    EXPECT_TRUE(c.cell(row, 20).text) << row;
  }
}

TEST_F(Banner, EndsAfterNineHalfSecondsOrAtAKey) {
  show_banner(*p);
  EXPECT_GE(vp.elapsed_us(), 4'000'000);
  EXPECT_LE(vp.elapsed_us(), 5'500'000);

  VirtualPlatform v;
  auto q = std::make_unique<Program>(v);
  v.key_at(kSecond, keys::kF1);
  show_banner(*q);
  EXPECT_EQ(v.elapsed_us(), kSecond);
  // Only the first code of the extended key is taken.
  ASSERT_TRUE(v.key_waiting());
  EXPECT_EQ(v.read_key(), keys::kF1);
}

}  // namespace
}  // namespace zeltra::test
