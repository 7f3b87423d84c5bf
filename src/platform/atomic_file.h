#pragma once
#include <cstdint>
#include <functional>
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
// `synced` false leaves out the two flushes to the disk: the rename still replaces the file
// whole for a reader, but a power cut may lose it (for a file that is rewritten often and
// worth nothing after a restart, such as the metrics).
SaveStatus save_file_atomically(const std::string& path, std::string_view text,
                                bool synced = true);
// The same with the text in pieces, so that a long file is never held whole: `next` puts
// the next piece into its argument (emptied before each call) and returns false after the last.
SaveStatus save_file_atomically(const std::string& path, const std::function<bool(std::string&)>& next,
                                bool synced = true);

enum class AppendResult { Ok, NotAsExpected, Failed };

struct AppendStatus {
  AppendResult result = AppendResult::Ok;
  int error = 0;
  bool operator==(AppendResult r) const { return result == r; }
};

// Adds `text` (whole lines) at the end of `path` (the target of a link) in one write and
// flushes it to the disk, when the file is a regular file of exactly `expected_size`
// bytes; otherwise nothing is written (NotAsExpected). A write that fails part-way is cut
// off again (Failed), so the file holds its old text or its old text and all of `text`.
AppendStatus append_to_file(const std::string& path, std::string_view text, std::uint64_t expected_size);

// The file a save of `path` replaces: the end of its chain of symbolic links (`path` itself
// when it is not a link; a dangling link gives the path it points to).
std::string save_target(const std::string& path);

// Removes the temporary files `<name>.XXXXXX` (six letters or digits, not all of them
// lower-case letters) that killed saves of `path` left beside it, and beside its target
// when it is a link. Only regular files of our own user are removed. Call it only while no
// save of `path` can be running.
void remove_stale_temporaries(const std::string& path);

}  // namespace zeltra
