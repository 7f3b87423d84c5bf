#pragma once
#include <string>
#include <string_view>

namespace zeltra {

enum class SaveResult { Ok, CannotOpen, CannotClose };

// What a save did; `error` is the system's errno when it failed.
struct SaveStatus {
  SaveResult result = SaveResult::Ok;
  int error = 0;
  bool operator==(SaveResult r) const { return result == r; }
};

// Replaces `path` with `text` so that a crash leaves the old file or the new one: a
// temporary file `<target>.XXXXXX` in the target's folder, created with its final mode,
// written, flushed to the disk and renamed over the target. When `path` is a symbolic link
// the link stays and its target is replaced.
SaveStatus save_file_atomically(const std::string& path, std::string_view text);

// The file a save of `path` replaces: the end of its chain of symbolic links (`path` itself
// when it is not a link; a dangling link gives the path it points to).
std::string save_target(const std::string& path);

// Removes the temporary files `<name>.XXXXXX` (six letters or digits, not all of them
// lower-case letters) that killed saves of `path` left beside it, and beside its target
// when it is a link. Only regular files of our own user are removed. Call it only while no
// save of `path` can be running.
void remove_stale_temporaries(const std::string& path);

}  // namespace zeltra
