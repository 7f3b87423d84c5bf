#pragma once
#include <string>

#include "platform/console_model.h"

namespace zeltra {

// The console's surface as the bytes of a PNG file: 640 x 480, 4-bit indexed through
// kVgaPalette, the image data in stored (uncompressed) deflate blocks. No library needed, so
// the program carries no image library for its screen dumps.
std::string encode_png(const Console& console);

}  // namespace zeltra
