#pragma once
#include <string>
#include <string_view>

namespace zeltra {

enum class SaveResult { Ok, CannotOpen, CannotClose };

// Replaces `path` with `text` so that a crash leaves the old file or the new one: a
// temporary file in the same folder, written, flushed to the disk and renamed over it.
SaveResult save_file_atomically(const std::string& path, std::string_view text);

}  // namespace zeltra
