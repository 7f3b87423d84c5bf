#include "frame_log.h"

#include <sys/time.h>

#include <ctime>

namespace zeltra::sim {

std::string escaped(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c > 0x7E) {
      static const char* kHex = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

FrameLog::~FrameLog() {
  if (file_) std::fclose(file_);
}

bool FrameLog::open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "a");
  return file_ != nullptr;
}

void FrameLog::write(std::string_view direction, std::string_view bytes) {
  if (!file_) return;
  timeval tv{};
  ::gettimeofday(&tv, nullptr);
  std::tm tm{};
  const time_t secs = tv.tv_sec;
  ::localtime_r(&secs, &tm);
  std::fprintf(file_, "%04d-%02d-%02d %02d:%02d:%02d.%03ld %.*s %s\n", tm.tm_year + 1900,
               tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
               static_cast<long>(tv.tv_usec / 1000), static_cast<int>(direction.size()),
               direction.data(), escaped(bytes).c_str());
  std::fflush(file_);
}

}  // namespace zeltra::sim
