/*
 * Turns PSF font images into a table of 256 bitmaps, one per code page 437 code. A header parse
 * yields a layout, the Unicode table behind the glyphs becomes a map from code point to glyph
 * number, and each code is then looked up through its Unicode value in one font and, on a miss, in
 * a second. Later steps rely on the bounds established by the header parse, so no layout may be
 * used unless that parse succeeded. Glyphs are copied into the result, which therefore keeps no
 * pointer into the images. The table for the linked-in fonts is built once, on first use.
 */
#include "platform/font.h"

#include <cstring>
#include <unordered_map>

namespace zeltra {

// These stay outside the unnamed namespace: declared inside it they would have internal linkage
// and could not refer to data defined in another translation unit.
extern const unsigned char kFontPsf[];
extern const unsigned long kFontPsfSize;
extern const unsigned char kFontExtraPsf[];
extern const unsigned long kFontExtraPsfSize;

namespace {

// Code page 437 in full: the control-code pictures, ASCII, and the upper half.
constexpr char32_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr Glyph kFallback = {0x00, 0x00, 0xFF, 0x81, 0xB9, 0xC5, 0x85, 0x89,
                             0x91, 0x91, 0x81, 0x91, 0x81, 0xFF, 0x00, 0x00};

// What the font header says, enough to find glyph n and the Unicode table.
struct FontLayout {
  std::size_t glyphs_at = 0;
  std::size_t glyph_count = 0;
  std::size_t glyph_bytes = 0;
  std::size_t row_bytes = 1;
  std::size_t height = 0;
  std::size_t table_at = 0;  // 0: no Unicode table
  bool psf2 = false;
};

// Assembles the value byte by byte, so neither the alignment of p nor the byte order of the host
// matters. Each byte is widened before its shift.
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Fills f as it goes, so after a false return f may hold half-checked values. On true, every glyph
// lies wholly inside size, which is what lets glyph_at read without checks of its own.
bool parse_header(const uint8_t* psf, std::size_t size, FontLayout& f) {
  if (psf == nullptr) return false;
  if (size >= 4 && psf[0] == 0x36 && psf[1] == 0x04) {
    const uint8_t mode = psf[2];
    f.height = psf[3];
    f.glyph_bytes = f.height;
    f.row_bytes = 1;
    f.glyph_count = (mode & 0x01) ? 512 : 256;
    f.glyphs_at = 4;
    const bool has_table = (mode & 0x06) != 0;
    // The table follows directly after the last glyph: 256 glyphs of 16 bytes put it at 4 + 4096 =
    // 4100.
    f.table_at = has_table ? f.glyphs_at + f.glyph_count * f.glyph_bytes : 0;
  } else if (size >= 32 && le32(psf) == 0x864AB572u) {
    const uint32_t header_size = le32(psf + 8);
    const uint32_t flags = le32(psf + 12);
    f.glyph_count = le32(psf + 16);
    f.glyph_bytes = le32(psf + 20);
    f.height = le32(psf + 24);
    const uint32_t width = le32(psf + 28);
    // Rows are padded to whole bytes: a width of 12 gives (12 + 7) / 8 = 2.
    f.row_bytes = (std::size_t(width) + 7) / 8;
    f.glyphs_at = header_size;
    f.psf2 = true;
    // The rows of a glyph must fit in its own bytes, or the last glyph could be read past the end
    // of the image. The caps on count and height also keep the products small.
    if (width == 0 || f.glyph_count > 0x10000 || f.height > 256 ||
        f.row_bytes * f.height > f.glyph_bytes || header_size < 32)
      return false;
    f.table_at = (flags & 1) ? f.glyphs_at + f.glyph_count * f.glyph_bytes : 0;
  } else {
    return false;
  }
  if (f.height == 0 || f.glyph_bytes == 0) return false;
  return f.glyphs_at + f.glyph_count * f.glyph_bytes <= size;
}

Glyph glyph_at(const uint8_t* psf, const FontLayout& f, std::size_t index) {
  Glyph g{};
  const uint8_t* src = psf + f.glyphs_at + index * f.glyph_bytes;
  // A font with fewer than 16 rows leaves the lower rows blank; a taller one is cut off at the
  // bottom.
  const std::size_t rows = f.height < g.size() ? f.height : g.size();
  for (std::size_t r = 0; r < rows; ++r) g[r] = src[r * f.row_bytes];  // leftmost 8 pixels
  return g;
}

// Decodes one UTF-8 sequence of the PSF2 table; advances `i`, returns false at a marker
// byte or a broken sequence.
bool utf8_at(const uint8_t* p, std::size_t end, std::size_t& i, char32_t& cp) {
  // For E2 96 BA the first byte gives 2 with two more to come; 96 makes it 0x96 and BA makes it
  // 0x25BA.
  const uint8_t b = p[i];
  int extra = 0;
  if (b < 0x80) {
    cp = b;
  } else if ((b & 0xE0) == 0xC0) {
    cp = b & 0x1F;
    extra = 1;
  } else if ((b & 0xF0) == 0xE0) {
    cp = b & 0x0F;
    extra = 2;
  } else if ((b & 0xF8) == 0xF0) {
    cp = b & 0x07;
    extra = 3;
  } else {
    return false;
  }
  // Checked before any continuation byte is read. On failure i has not moved, so the caller must
  // step on itself or it would loop forever.
  if (i + extra >= end) return false;
  for (int k = 1; k <= extra; ++k) {
    if ((p[i + k] & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (p[i + k] & 0x3F);
  }
  i += 1 + extra;
  return true;
}

// Unicode code point -> first glyph that carries it. Only single code points count: a
// sequence after the 0xFFFE / 0xFE marker is a combination, not the character itself.
std::unordered_map<char32_t, std::size_t> unicode_index(const uint8_t* psf, std::size_t size,
                                                        const FontLayout& f) {
  std::unordered_map<char32_t, std::size_t> index;
  std::size_t i = f.table_at;
  // Entries carry no glyph number; they are matched to glyphs by order alone, so each terminator
  // must be consumed exactly once. A table that ends early leaves the remaining glyphs unindexed.
  for (std::size_t glyph = 0; glyph < f.glyph_count && i < size; ++glyph) {
    bool in_sequence = false;
    while (i < size) {
      if (!f.psf2) {
        // A lone last byte cannot form a 16-bit unit; moving i to size ends the outer loop too.
        if (i + 1 >= size) {
          i = size;
          break;
        }
        const char32_t u = char32_t(psf[i]) | char32_t(psf[i + 1]) << 8;
        i += 2;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE) in_sequence = true;
        else if (!in_sequence) index.emplace(u, glyph);
      } else {
        if (psf[i] == 0xFF) {
          ++i;
          break;
        }
        if (psf[i] == 0xFE) {
          in_sequence = true;
          ++i;
          continue;
        }
        char32_t u = 0;
        // Skips one byte and tries again, so a damaged sequence does not cost the rest of the
        // glyph's entry.
        if (!utf8_at(psf, size, i, u)) {
          ++i;
          continue;
        }
        if (!in_sequence) index.emplace(u, glyph);
      }
    }
  }
  return index;
}

}  // namespace

const Glyph& fallback_glyph() { return kFallback; }

char32_t cp437_to_unicode(uint8_t code) { return kCp437[code]; }

namespace {

// Characters that may stand in for one a font lacks.
struct Alternative {
  char32_t wanted;
  char32_t instead[2];
};
constexpr Alternative kAlternatives[] = {
    {0x25BA, {0x25B6, 0x25B8}},  // black right-pointing pointer
    {0x25C4, {0x25C0, 0x25C2}},  // black left-pointing pointer
    {0x2219, {0x00B7, 0x2022}},  // bullet operator
};

// Keeps a pointer to the image, not a copy, so the image must outlive this object.
struct Font {
  const uint8_t* data = nullptr;
  std::size_t size = 0;
  FontLayout layout;
  std::unordered_map<char32_t, std::size_t> index;
  bool usable = false;

  Font(const uint8_t* d, std::size_t n) : data(d), size(n) {
    usable = parse_header(d, n, layout);
    if (usable && layout.table_at != 0) index = unicode_index(d, n, layout);
  }
  // Writes g only on success, so a failed lookup leaves the caller's earlier glyph in place. The
  // code serves only a font without a table, the code point only one with a table.
  bool find(char32_t u, int code, Glyph& g) const {
    if (!usable) return false;
    if (layout.table_at == 0) {
      if (code < 0 || std::size_t(code) >= layout.glyph_count) return false;
      g = glyph_at(data, layout, std::size_t(code));
      return true;
    }
    const auto it = index.find(u);
    if (it == index.end()) return false;
    g = glyph_at(data, layout, it->second);
    return true;
  }
};

}  // namespace

bool build_glyph_table(const uint8_t* psf, std::size_t size, GlyphTable& out,
                       const uint8_t* extra, std::size_t extra_size) {
  // Filled before parsing, so the table is complete even when false is returned.
  out.fill(kFallback);
  out[0] = Glyph{};
  const Font first(psf, size);
  if (!first.usable) return false;
  const Font second(extra, extra_size);
  for (int c = 1; c < 256; ++c) {
    const char32_t u = kCp437[c];
    if (first.find(u, c, out[c]) || second.find(u, c, out[c])) continue;
    // Stand-ins come from the second font first: the first one draws some of them as
    // arrows.
    for (const Alternative& alt : kAlternatives) {
      if (alt.wanted != u) continue;
      // Passing -1 as the code makes a font without a table refuse, since it cannot be searched by
      // code point. For code 0x10 the order is U+25B6 in the second font, then in the first, then
      // U+25B8 likewise.
      for (const char32_t v : alt.instead)
        if (second.find(v, -1, out[c]) || first.find(v, -1, out[c])) break;
    }
  }
  return true;
}

const uint8_t* glyph_cp437(uint8_t code) {
  // Initialisation of a local static runs once, even with concurrent first calls, and the returned
  // pointers stay valid because the table is never rebuilt.
  static const GlyphTable table = [] {
    GlyphTable t;
    build_glyph_table(kFontPsf, kFontPsfSize, t, kFontExtraPsf, kFontExtraPsfSize);
    return t;
  }();
  return table[code].data();
}

}  // namespace zeltra
