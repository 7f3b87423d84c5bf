#pragma once
#include <cstdint>

namespace zeltra {

// 8 x 16 glyph of a code page 437 code: 16 rows, bit 7 the leftmost pixel. A code whose
// character the font lacks gets a visible fallback glyph (a box with a question mark).
const uint8_t* glyph_cp437(uint8_t code);

// Unicode code point of a code page 437 code (0x20-0x7E are ASCII; control codes map to
// their CP437 pictures, for example 0x10 to U+25BA).
char32_t cp437_to_unicode(uint8_t code);

}  // namespace zeltra
