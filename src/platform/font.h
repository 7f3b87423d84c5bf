#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace zeltra {

// 8 x 16 glyph of a code page 437 code: 16 rows, bit 7 the leftmost pixel. A code whose
// character the font lacks gets a visible fallback glyph (a box with a question mark).
const uint8_t* glyph_cp437(uint8_t code);

// Unicode code point of a code page 437 code (0x20-0x7E are ASCII; control codes map to
// their CP437 pictures, for example 0x10 to U+25BA). Code 0 gives U+0020: the VGA shows
// it as a blank, and a NUL must never reach a terminal.
char32_t cp437_to_unicode(uint8_t code);

using Glyph = std::array<uint8_t, 16>;
using GlyphTable = std::array<Glyph, 256>;

// The box with a question mark.
const Glyph& fallback_glyph();

// Fills `out` with the glyph of every code page 437 code from a PSF1 or PSF2 image with a
// Unicode table (a font without one is taken to be in code page 437 order). A character
// the font lacks is taken from `extra`, a second font, when given; failing both, a close
// relative (a solid triangle for the pointer triangles, from `extra` first); failing that,
// the fallback glyph.
// False, and every entry but code 0 the fallback, when the first image is not a usable
// font; nothing is read past either size.
bool build_glyph_table(const uint8_t* psf, std::size_t size, GlyphTable& out,
                       const uint8_t* extra = nullptr, std::size_t extra_size = 0);

}  // namespace zeltra
