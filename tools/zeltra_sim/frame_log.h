#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace zeltra::sim {

// Writes every frame in and out with the local time, control characters escaped.
class FrameLog {
 public:
  ~FrameLog();
  bool open(const std::string& path);
  bool is_open() const { return file_ != nullptr; }
  void write(std::string_view direction, std::string_view bytes);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace zeltra::sim
