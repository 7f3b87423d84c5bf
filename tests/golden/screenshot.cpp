/*
 * Checks the console's surface against a stored PNG, or writes that PNG in update mode. The file
 * is decoded to three bytes a pixel, and each palette index of the console is turned into the same
 * form for the comparison. A file that is absent, unreadable or of another size comes back as an
 * empty vector and gives one common failure.
 */
#include "screenshot.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "adapters/headless.h"

namespace zeltra::golden {

namespace {

std::string screenshot_path(const std::string& name) {
  return std::string(ZELTRA_SCREENSHOT_DIR) + "/" + name + ".png";
}

// The PNG as 8-bit RGB, or empty when it cannot be read or is not 640 x 480.
std::vector<uint8_t> read_rgb(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Set before the size is computed, since PNG_IMAGE_SIZE depends on it; libpng converts the
  // file's own format to this one.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // The dimensions are tested first, so an image of another size is not decoded.
  const bool ok = image.width == Console::kWidth && image.height == Console::kHeight &&
                  png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr);
  png_image_free(&image);
  return ok ? rgb : std::vector<uint8_t>{};
}

}  // namespace

::testing::AssertionResult matches_screenshot(const std::string& name, const Console& console) {
  const std::string path = screenshot_path(name);
  const std::string regenerate = "; ZELTRA_UPDATE_GOLDEN=1 writes it anew with the golden files";
  if (const char* update = std::getenv("ZELTRA_UPDATE_GOLDEN"); update && *update == '1') {
    if (!write_png(console, path)) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
  }
  const std::vector<uint8_t> rgb = read_rgb(path);
  if (rgb.empty()) {
    return ::testing::AssertionFailure() << "no 640 x 480 screenshot " << path << regenerate;
  }
  const uint8_t* px = console.pixels();
  int differing = 0, first_x = -1, first_y = -1;
  for (int y = 0; y < Console::kHeight; ++y) {
    for (int x = 0; x < Console::kWidth; ++x) {
      // At x = 5, y = 2 this is 2 * 640 + 5 = 1285, and the RGB bytes start at 3855.
      const std::size_t i = static_cast<std::size_t>(y) * Console::kWidth + x;
      const uint32_t c = kVgaPalette[px[i] & 15];
      const uint8_t want[3] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                               static_cast<uint8_t>(c)};
      // The count goes up only for a differing pixel, and it is 0 just once, so the first position
      // in row order is kept.
      if (std::memcmp(&rgb[3 * i], want, 3) != 0 && differing++ == 0) {
        first_x = x;
        first_y = y;
      }
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << path << " no longer shows the page: " << differing << " pixels differ, the first at ("
         << first_x << ", " << first_y << ")" << regenerate;
}

}  // namespace zeltra::golden
