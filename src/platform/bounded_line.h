#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

namespace zeltra {

// Reads one line of at most `max` characters into `line` (without its '\n'); the rest of a
// longer line is skipped, so that the next read starts at the next line. False at the end of
// the file.
bool read_bounded_line(std::FILE* f, std::string& line, std::size_t max);

}  // namespace zeltra
