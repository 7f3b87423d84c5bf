/*
 * Checks the mapping from code page 437 to Unicode, the glyphs built into the program, and the
 * building of a 256-entry glyph table from PSF fonts held in memory. The fonts are assembled byte
 * by byte here: pattern() gives each glyph bytes that depend on its index, so a table entry shows
 * which glyph it was copied from. The expected entry is either such a pattern or fallback_glyph().
 * The broken fonts are cut from the same good ones, so changing the layout of psf1() or psf2()
 * also moves the places where they are cut.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "platform/font.h"

namespace zeltra {
namespace {

TEST(Font, Cp437MapsToItsStandardPictures) {
  struct Case {
    uint8_t code;
    char32_t unicode;
  };
  const Case cases[] = {{0x00, 0x0020}, {0x01, 0x263A}, {0x07, 0x2022}, {0x10, 0x25BA},
                        {0x1A, 0x2192}, {0x1F, 0x25BC}, {0x20, 0x0020}, {0x41, 0x0041},
                        {0x7E, 0x007E}, {0x7F, 0x2302}, {0x80, 0x00C7}, {0x9E, 0x20A7},
                        {0xB0, 0x2591}, {0xB3, 0x2502}, {0xBA, 0x2551}, {0xC4, 0x2500},
                        {0xC9, 0x2554}, {0xCD, 0x2550}, {0xDA, 0x250C}, {0xDB, 0x2588},
                        {0xDF, 0x2580}, {0xE1, 0x00DF}, {0xE6, 0x00B5}, {0xFE, 0x25A0},
                        {0xFF, 0x00A0}};
  for (const Case& k : cases) EXPECT_EQ(cp437_to_unicode(k.code), k.unicode) << int(k.code);
  // Code 0 is left out because it maps to U+0020, as 0x20 does; the other 255 codes must all
  // differ.
  std::set<char32_t> seen;
  for (int c = 1; c < 256; ++c) seen.insert(cp437_to_unicode(uint8_t(c)));
  EXPECT_EQ(seen.size(), 255u) << "two codes share a character";
}

// The upper half against the C library's own code page 437 converter.
TEST(Font, UpperHalfAgreesWithTheSystemConverter) {
  // UTF-32LE names its byte order, so iconv writes no byte order mark and four bytes hold the one
  // character.
  iconv_t cd = iconv_open("UTF-32LE", "IBM437");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no IBM437 converter";
  for (int c = 0x80; c < 0x100; ++c) {
    char in = static_cast<char>(c);
    uint8_t out[4] = {};
    // iconv moves both pointers and counts down both lengths, so they are set up anew for each
    // code.
    char* ip = &in;
    char* op = reinterpret_cast<char*>(out);
    size_t il = 1, ol = 4;
    ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<size_t>(-1));
    // The top byte is widened before its shift, since shifting it as an int could run into the
    // sign bit.
    const char32_t u = out[0] | out[1] << 8 | out[2] << 16 | char32_t(out[3]) << 24;
    EXPECT_EQ(cp437_to_unicode(uint8_t(c)), u) << std::hex << c;
  }
  iconv_close(cd);
}

TEST(Font, EmbeddedFontGivesTheVgaShapes) {
  const uint8_t* space = glyph_cp437(' ');
  const uint8_t* block = glyph_cp437(0xDB);
  const uint8_t* dash = glyph_cp437(0xC4);
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(space[r], 0);
    EXPECT_EQ(block[r], 0xFF);
  }
  int full_rows = 0;
  // Only the presence of a full-width row is checked, not which row it is.
  for (int r = 0; r < 16; ++r) full_rows += dash[r] == 0xFF;
  EXPECT_GE(full_rows, 1);
  for (const uint8_t c : {uint8_t('A'), uint8_t('0'), uint8_t('~'), uint8_t(0xB3)})
    EXPECT_NE(std::memcmp(glyph_cp437(c), fallback_glyph().data(), 16), 0) << int(c);
  EXPECT_NE(std::memcmp(glyph_cp437('A'), glyph_cp437('B'), 16), 0);
}

// The sum wraps at 256: seed 5 gives 5, 22, 39 and so on up to 260, stored as 4, in row 15. Two
// different seeds differ in every row, so one glyph cannot pass for another.
Glyph pattern(uint8_t seed) {
  Glyph g;
  for (int r = 0; r < 16; ++r) g[r] = uint8_t(seed + r * 17);
  return g;
}

void put16(std::vector<uint8_t>& v, uint16_t u) {
  v.push_back(uint8_t(u));
  v.push_back(uint8_t(u >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t u) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(u >> (8 * i)));
}

// A 256-glyph PSF1: glyph 0 is 'A' and U+00C7, glyph 1 is U+2502 and, only as part of a
// sequence, 'B'; the rest carry nothing.
std::vector<uint8_t> psf1() {
  // Two magic bytes, the mode bit for a Unicode table and 16 bytes a glyph. The glyphs therefore
  // fill bytes 4 to 4099 and the table starts at 4100.
  std::vector<uint8_t> v = {0x36, 0x04, 0x02, 16};
  for (int g = 0; g < 256; ++g) {
    const Glyph p = pattern(uint8_t(g));
    v.insert(v.end(), p.begin(), p.end());
  }
  put16(v, 'A');
  put16(v, 0x00C7);
  // 0xFFFF ends the list of one glyph, and lists belong to glyphs by order alone.
  put16(v, 0xFFFF);
  put16(v, 0x2502);
  // 0xFFFE opens a sequence: 'B' followed by the combining accent U+0301 is one combined
  // character, so it must not count as a mapping for plain 'B'.
  put16(v, 0xFFFE);
  put16(v, 'B');
  put16(v, 0x0301);
  put16(v, 0xFFFF);
  // Each glyph without characters still needs its end mark.
  for (int g = 2; g < 256; ++g) put16(v, 0xFFFF);
  return v;
}

// A PSF2 of two glyphs, 9 pixels wide (two bytes a row), with a UTF-8 table.
std::vector<uint8_t> psf2() {
  std::vector<uint8_t> v;
  put32(v, 0x864AB572);
  put32(v, 0);
  // The header is 32 bytes long; flag 1 then announces the table, followed by 2 glyphs of 32
  // bytes, 16 rows high and 9 pixels wide. Nine pixels round up to 2 bytes a row, and 2 * 16 gives
  // the 32.
  put32(v, 32);
  put32(v, 1);
  put32(v, 2);
  put32(v, 32);
  put32(v, 16);
  put32(v, 9);
  for (int g = 0; g < 2; ++g)
    for (int r = 0; r < 16; ++r) {
      // Seeds start at 5, so a glyph from this font differs from glyphs 0 and 1 of psf1(). The
      // tests expect only this first byte of a row in the table; the ninth column is dropped.
      v.push_back(pattern(uint8_t(g + 5))[r]);
      v.push_back(0x80);  // the ninth pixel column
    }
  v.push_back('Z');
  v.push_back(0xFF);
  // Here 0xFE opens a sequence and 0xFF ends a glyph's list, neither of which can occur in UTF-8
  // text.
  for (const int b : {0xE2, 0x94, 0x80, 0xFE, int('Y'), 0xFF}) v.push_back(uint8_t(b));  // U+2500
  return v;
}

TEST(Font, GlyphsComeThroughTheUnicodeTableWithFallbackForTheRest) {
  struct Case {
    const char* name;
    std::vector<uint8_t> font;
    uint8_t code;
    // Only the sign is used by the check; the picture expected comes from seed, which is the index
    // itself for psf1() and the index plus 5 for psf2().
    int glyph;  // -1: fallback
    uint8_t seed;
  };
  const Case cases[] = {
      {"psf1 A", psf1(), 'A', 0, 0},       {"psf1 C cedilla", psf1(), 0x80, 0, 0},
      {"psf1 bar", psf1(), 0xB3, 1, 1},    {"psf1 sequence only", psf1(), 'B', -1, 0},
      {"psf1 absent", psf1(), 'Q', -1, 0}, {"psf2 Z", psf2(), 'Z', 0, 5},
      {"psf2 dash", psf2(), 0xC4, 1, 6},   {"psf2 sequence only", psf2(), 'Y', -1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GlyphTable t;
    ASSERT_TRUE(build_glyph_table(k.font.data(), k.font.size(), t));
    EXPECT_EQ(t[k.code], k.glyph < 0 ? fallback_glyph() : pattern(k.seed));
    // Code 0 must be blank and not the fallback, though neither font maps a space.
    EXPECT_EQ(t[0], Glyph{});
  }
}

TEST(Font, MissingCharactersComeFromTheSecondFontOrAStandIn) {
  // First font: 'A' only. Second: U+263A and the right-pointing triangle U+25B6.
  std::vector<uint8_t> first = {0x36, 0x04, 0x02, 16};
  for (int g = 0; g < 256; ++g) {
    const Glyph p = pattern(uint8_t(g));
    first.insert(first.end(), p.begin(), p.end());
  }
  put16(first, 'A');
  put16(first, 0xFFFF);
  for (int g = 1; g < 256; ++g) put16(first, 0xFFFF);
  std::vector<uint8_t> second = psf2();
  // Keeps the header and both glyphs but cuts off the old table, so that the one appended next
  // takes its place.
  second.resize(32 + 2 * 32);
  for (const int b : {0xE2, 0x98, 0xBA, 0xFF, 0xE2, 0x96, 0xB6, 0xFF}) second.push_back(uint8_t(b));

  GlyphTable t;
  ASSERT_TRUE(build_glyph_table(first.data(), first.size(), t, second.data(), second.size()));
  EXPECT_EQ(t['A'], pattern(0));
  EXPECT_EQ(t[0x01], pattern(5));  // U+263A from the second font
  EXPECT_EQ(t[0x10], pattern(6));  // U+25BA lacking: its stand-in U+25B6
  EXPECT_EQ(t[0x11], fallback_glyph());
  // A broken second font changes nothing of the first.
  ASSERT_TRUE(build_glyph_table(first.data(), first.size(), t, second.data(), 10));
  EXPECT_EQ(t['A'], pattern(0));
  // The table still held pattern(5) here from the build before, so this also shows that a build
  // overwrites old entries.
  EXPECT_EQ(t[0x01], fallback_glyph());
}

TEST(Font, EmbeddedFontsCoverAllOfTheCodePage) {
  // Code 0 is skipped. The space is included, so the fallback itself must have some pixel set.
  for (int c = 1; c < 256; ++c)
    EXPECT_NE(std::memcmp(glyph_cp437(uint8_t(c)), fallback_glyph().data(), 16), 0) << c;
}

TEST(Font, BrokenFontsGiveFallbacksAndAreNeverReadPastTheirEnd) {
  const std::vector<uint8_t> good1 = psf1(), good2 = psf2();
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool usable;
  };
  // A font stays usable if its glyphs are whole and only the table is cut. The PSF1 table keeps
  // 'A' and half of U+00C7; the PSF2 table keeps 'Z', its end mark and the first byte of U+2500.
  std::vector<Case> cases = {
      {"empty", {}, false},
      {"garbage", {1, 2, 3, 4, 5, 6, 7, 8}, false},
      {"psf1 header only", {good1.begin(), good1.begin() + 4}, false},
      {"psf1 glyphs cut", {good1.begin(), good1.begin() + 1000}, false},
      {"psf1 table cut in a code", {good1.begin(), good1.begin() + 4 + 4096 + 3}, true},
      {"psf2 header cut", {good2.begin(), good2.begin() + 20}, false},
      {"psf2 table cut in a sequence", {good2.begin(), good2.end() - 5}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Exactly sized on the heap, so that a read past the end is caught.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[k.bytes.size() + (k.bytes.empty() ? 1 : 0)]);
    std::copy(k.bytes.begin(), k.bytes.end(), exact.get());
    GlyphTable t;
    EXPECT_EQ(build_glyph_table(exact.get(), k.bytes.size(), t), k.usable);
    // Holds for refused fonts too: the table is filled with fallbacks even when the result is
    // false.
    EXPECT_EQ(t['Q'], fallback_glyph());
  }
  GlyphTable t;
  EXPECT_FALSE(build_glyph_table(nullptr, 100, t));
}

}  // namespace
}  // namespace zeltra
