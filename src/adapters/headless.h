#pragma once
#include <string>

#include "platform/console_model.h"

namespace zeltra {

// The surface as a 640 x 480 PNG through kVgaPalette (png_encoder.h). The file appears
// whole or not at all: it is written beside `path` and renamed over it. False when it could
// not be written.
bool write_png(const Console& console, const std::string& path);

}  // namespace zeltra
