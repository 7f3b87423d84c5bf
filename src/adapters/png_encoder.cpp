/*
 * Builds a PNG in memory with its own checksum and container code. encode_png() writes the
 * signature, then passes header, palette and packed pixel rows through put_chunk(), which frames
 * each with length and CRC; the rows go through zlib_stored() first. The format fixes the order:
 * the palette has to come before the image data.
 */
#include "adapters/png_encoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zeltra {

namespace {

constexpr std::size_t kStoredBlockMax = 65535;

// Passing an earlier result as `crc` continues it, since the inversion at the start undoes the one
// at the end.
uint32_t crc32(std::string_view bytes, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t adler32(std::string_view bytes) {
  uint32_t a = 1, b = 0;
  for (unsigned char c : bytes) {
    // Both sums stay below 65521, so each fits its 16-bit half of the result.
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void put_u32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

void put_chunk(std::string& out, std::string_view type, std::string_view data) {
  // The length counts the data alone, while the CRC covers the type as well.
  put_u32(out, static_cast<uint32_t>(data.size()));
  std::string body(type);
  body.append(data);
  out.append(body);
  put_u32(out, crc32(body));
}

// A zlib stream of stored deflate blocks: valid for any reader, no compression.
std::string zlib_stored(std::string_view raw) {
  std::string z = {'\x78', '\x01'};
  std::size_t pos = 0;
  // The body runs at least once, so empty input still yields a final block.
  do {
    const std::size_t n = std::min(kStoredBlockMax, raw.size() - pos);
    const bool last = pos + n == raw.size();
    z.push_back(last ? '\x01' : '\x00');
    // Low byte first, unlike put_u32(), then the complement: a length of 23010 (0x59E2) goes out
    // as E2 59 1D A6.
    z.push_back(static_cast<char>(n & 0xFF));
    z.push_back(static_cast<char>(n >> 8));
    z.push_back(static_cast<char>(~n & 0xFF));
    z.push_back(static_cast<char>((~n >> 8) & 0xFF));
    z.append(raw.substr(pos, n));
    pos += n;
  } while (pos < raw.size());
  put_u32(z, adler32(raw));
  return z;
}

}  // namespace

std::string encode_png(const Console& console) {
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string header;
  put_u32(header, Console::kWidth);
  put_u32(header, Console::kHeight);
  // A braced list keeps the zero bytes, where a plain string literal would end at the first.
  header += {'\x04', '\x03', '\x00', '\x00', '\x00'};  // 4 bits, indexed, no interlace
  put_chunk(out, "IHDR", header);

  std::string palette;
  for (uint32_t c : kVgaPalette) {
    palette.push_back(static_cast<char>(c >> 16));
    palette.push_back(static_cast<char>(c >> 8));
    palette.push_back(static_cast<char>(c));
  }
  put_chunk(out, "PLTE", palette);

  // Each row: filter type 0, then two pixels a byte, the first in the high nibble.
  const uint8_t* px = console.pixels();
  std::string raw;
  raw.reserve(std::size_t{Console::kHeight} * (1 + Console::kWidth / 2));
  for (int y = 0; y < Console::kHeight; ++y) {
    raw.push_back('\0');
    const uint8_t* row = px + std::size_t(y) * Console::kWidth;
    for (int x = 0; x < Console::kWidth; x += 2) {
      // Indexes 3 and 12 pack to 0x3C; reading row[x + 1] needs an even width.
      raw.push_back(static_cast<char>(((row[x] & 15) << 4) | (row[x + 1] & 15)));
    }
  }
  put_chunk(out, "IDAT", zlib_stored(raw));
  put_chunk(out, "IEND", {});
  return out;
}

}  // namespace zeltra
