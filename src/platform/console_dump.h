#pragma once
#include <string>

#include "platform/console_model.h"

namespace zeltra {

// The text grid: 30 lines of 80 characters in UTF-8 (code page 437 mapped to Unicode), a
// blank for a cell without text, each line ending in '\n'.
std::string text_dump(const Console& console);

// The colour of each text cell as one lower-case hex digit, '.' for a cell without text;
// 30 lines of 80, each ending in '\n'.
std::string colour_dump(const Console& console);

// One code point as UTF-8, appended to `out`.
void append_utf8(std::string& out, char32_t cp);

}  // namespace zeltra
