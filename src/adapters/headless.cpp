#include "adapters/headless.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/font.h"

namespace zeltra {

namespace {

// libpng reports errors by longjmp; nothing with a destructor lives in this frame, and the
// caller owns the rows and the file.
bool encode_png(FILE* file, const std::vector<png_bytep>& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, Console::kWidth, Console::kHeight, 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_png(const Console& console, const std::string& path) {
  std::vector<png_byte> rgb(std::size_t{Console::kWidth} * Console::kHeight * 3);
  const uint8_t* px = console.pixels();
  for (std::size_t i = 0; i < std::size_t{Console::kWidth} * Console::kHeight; ++i) {
    const uint32_t c = kVgaPalette[px[i] & 15];
    rgb[3 * i] = static_cast<png_byte>(c >> 16);
    rgb[3 * i + 1] = static_cast<png_byte>(c >> 8);
    rgb[3 * i + 2] = static_cast<png_byte>(c);
  }
  std::vector<png_bytep> rows(Console::kHeight);
  for (int y = 0; y < Console::kHeight; ++y) rows[y] = &rgb[std::size_t(y) * Console::kWidth * 3];

  // Encoded in memory, then saved like the program's own files: atomically, and with the
  // mode any output file gets under the umask.
  char* data = nullptr;
  std::size_t size = 0;
  FILE* file = open_memstream(&data, &size);
  if (file == nullptr) return false;
  bool ok = encode_png(file, rows);
  ok = std::fclose(file) == 0 && ok;
  ok = ok && save_file_atomically(path, std::string_view(data, size)) == SaveResult::Ok;
  std::free(data);
  return ok;
}

}  // namespace zeltra
