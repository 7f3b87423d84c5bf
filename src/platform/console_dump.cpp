/*
 * Turns the console's cell grid into plain text, one dump for the characters and one for their
 * colours. Both walk the cells in the same order, so a character and its colour stand at the same
 * row and column.
 */
#include "platform/console_dump.h"

#include "platform/font.h"

namespace zeltra {

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+2550 takes this branch and becomes the bytes E2 95 90: the top 4 bits, then 6 and 6.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string text_dump(const Console& console) {
  std::string out;
  // Two bytes a cell is only a first estimate; box characters take three, and the string then
  // grows by itself.
  out.reserve(Console::kRows * (Console::kCols + 1) * 2);
  for (int r = 1; r <= Console::kRows; ++r) {
    for (int c = 1; c <= Console::kCols; ++c) {
      const Cell& cell = console.cell(r, c);
      if (cell.text) append_utf8(out, cp437_to_unicode(cell.ch));
      else out += ' ';
    }
    out += '\n';
  }
  return out;
}

std::string colour_dump(const Console& console) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(Console::kRows * (Console::kCols + 1));
  for (int r = 1; r <= Console::kRows; ++r) {
    for (int c = 1; c <= Console::kCols; ++c) {
      const Cell& cell = console.cell(r, c);
      out += cell.text ? kHex[cell.colour & 15] : '.';
    }
    out += '\n';
  }
  return out;
}

}  // namespace zeltra
