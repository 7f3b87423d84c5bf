/*
 * Reads by fgetc up to '\n'; an unterminated last line still counts, only an immediate EOF gives
 * false.
 */
#include "platform/bounded_line.h"

namespace zeltra {

bool read_bounded_line(std::FILE* f, std::string& line, std::size_t max) {
  line.clear();
  int ch = std::fgetc(f);
  if (ch == EOF) return false;
  while (ch != EOF && ch != '\n') {
    if (line.size() < max) line += static_cast<char>(ch);
    ch = std::fgetc(f);
  }
  return true;
}

}  // namespace zeltra
