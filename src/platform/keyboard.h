#pragma once
#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace zeltra {

// Reads one line with echo at the console's text position: characters are echoed in the
// text colour and kept, Backspace (8) takes back the last one, Enter (13) ends the line.
// Extended keys are consumed and ignored. At most capacity - 1 characters are kept; more
// typing is not echoed. Idles while no key is waiting.
std::string read_line(Platform& platform, std::size_t capacity);

}  // namespace zeltra
