#include "adapters/headless.h"

#include "adapters/png_encoder.h"
#include "platform/atomic_file.h"

namespace zeltra {

bool write_png(const Console& console, const std::string& path) {
  // Saved like the program's own files: atomically, and with the mode any output file gets
  // under the umask.
  return save_file_atomically(path, encode_png(console)) == SaveResult::Ok;
}

}  // namespace zeltra
