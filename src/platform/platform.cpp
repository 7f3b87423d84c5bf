/*
 * Supplies the default warning output: one prefixed line to stderr, flushed immediately.
 */
#include "platform/platform.h"

#include <cstdio>

namespace zeltra {

void Platform::warn(const std::string& line) {
  std::fprintf(stderr, "zeltra: %s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace zeltra
