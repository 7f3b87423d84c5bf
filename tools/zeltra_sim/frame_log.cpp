/*
 * Appends a timestamped line for each frame to a log file, flushed at once; until open has
 * succeeded, write does nothing.
 */
#include "frame_log.h"

#include "platform/traffic_text.h"

namespace zeltra::sim {

FrameLog::~FrameLog() {
  if (file_) std::fclose(file_);
}

bool FrameLog::open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "a");
  return file_ != nullptr;
}

void FrameLog::write(std::string_view direction, std::string_view bytes) {
  if (!file_) return;
  std::fputs(traffic_line(unix_ms_now(), direction, bytes).c_str(), file_);
  std::fflush(file_);
}

}  // namespace zeltra::sim
