/*
 * Draws on a fresh Console, exports it as a PNG or as text and colour dumps, and compares the
 * result with what was drawn. The PNG is decoded again through libpng, so its pixels are checked
 * against the console's own and not against a stored picture. PNG files go to a temporary folder
 * whose guard object removes it when the test ends, even after a failed ASSERT.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "adapters/headless.h"
#include "platform/console_dump.h"

namespace zeltra {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "console-test-XXXXXX").string();
    // mkdtemp writes the unique suffix over the X's in place, so it needs the string's writable
    // buffer.
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  fs::path path_;
};

// On failure the vector is empty and w and h keep the caller's values, so zeros set beforehand
// fail the size checks before a pixel is indexed.
std::vector<uint8_t> read_rgb(const std::string& path, int& w, int& h) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return {};
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) return {};
  w = int(img.width);
  h = int(img.height);
  return rgb;
}

TEST(Headless, PngHoldsEveryPixelThroughThePalette) {
  Console c;
  for (int i = 0; i < 16; ++i) {
    c.set_draw_colour(i);
    c.rectangle(true, i * 40, 0, i * 40 + 39, 479);
  }
  c.set_text_colour(15);
  c.set_text_position(10, 10);
  c.write_text("PNG");
  TempDir dir;
  const std::string path = (dir.path_ / "shot.png").string();
  ASSERT_TRUE(write_png(c, path));
  int w = 0, h = 0;
  const std::vector<uint8_t> rgb = read_rgb(path, w, h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const uint32_t want = kVgaPalette[c.pixel(x, y)];
      // Three bytes a pixel, row by row: pixel (1, 2) starts at (2 * 640 + 1) * 3 = 3843.
      const uint8_t* p = &rgb[(y * 640 + x) * 3];
      ASSERT_EQ(uint32_t(p[0] << 16 | p[1] << 8 | p[2]), want) << x << "," << y;
    }
  // Only the finished file is left in the folder.
  int files = 0;
  // A stray file adds 100, so the shot with one leftover gives 101, and a lone stray cannot pass
  // for the shot.
  for (const auto& e : fs::directory_iterator(dir.path_)) files += (e.path() == path) ? 1 : 100;
  EXPECT_EQ(files, 1);
}

TEST(Headless, FailedPngWriteReportsFailureAndKeepsTheOldFile) {
  Console c;
  TempDir dir;
  EXPECT_FALSE(write_png(c, (dir.path_ / "missing" / "shot.png").string()));
  // A path that is a directory cannot be replaced by a file: the old one stays.
  const fs::path target = dir.path_ / "old.png";
  fs::create_directory(target);
  EXPECT_FALSE(write_png(c, target.string()));
  EXPECT_TRUE(fs::is_directory(target));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path_)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(Headless, DumpsShowTextCellsInUtf8AndTheirColours) {
  Console c;
  c.set_text_position(2, 79);
  c.set_text_colour(12);
  c.write_text("\xC9\xCD");  // box drawing
  c.set_text_position(30, 1);
  c.set_text_colour(7);
  c.write_text("ok \x10");
  c.set_draw_colour(1);
  c.rectangle(true, 0, 0, 639, 15);  // row 1 drawn over: no text
  const std::string text = text_dump(c);
  const std::string colours = colour_dump(c);

  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t nl = text.find('\n', at);
    ASSERT_NE(nl, std::string::npos);
    lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines[0], std::string(80, ' '));
  EXPECT_EQ(lines[1], std::string(78, ' ') + "\u2554\u2550");
  EXPECT_EQ(lines[29], "ok \u25BA" + std::string(76, ' '));

  // Each row is 80 colour digits and a newline, so row 2 starts at 81 and row 30 at 29 * 81 =
  // 2349. Colour 12 shows as the hex digit c, a cell without text as a dot; the written space in
  // "ok " still counts as text.
  ASSERT_EQ(colours.size(), 30u * 81u);
  for (int r = 0; r < 30; ++r) EXPECT_EQ(colours[r * 81 + 80], '\n');
  EXPECT_EQ(colours.substr(81, 80), std::string(78, '.') + "cc");
  EXPECT_EQ(colours.substr(29 * 81, 80), "7777" + std::string(76, '.'));
}

}  // namespace
}  // namespace zeltra
