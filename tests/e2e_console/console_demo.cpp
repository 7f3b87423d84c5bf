// A small program on the real platform for the end-to-end tests: draws the three-panel
// status frame and a few texts, then shows every key code it reads (and appends it to the
// file named by ZELTRA_DEMO_KEYS) until F7 or a termination signal. ZELTRA_DEMO_PID names a
// file for its process id; ZELTRA_DEMO_NO_CURSOR hides the text cursor.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "adapters/posix_platform.h"
#include "demo_screen.h"
#include "platform/keys.h"

namespace {

void append_line(const char* path, long value) {
  if (path == nullptr) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%ld\n", value);
    std::fclose(f);
  }
}

}  // namespace

int main() {
  auto platform = zeltra::make_posix_platform();
  if (!platform->set_video_mode()) {
    std::fprintf(stderr, "console_demo: cannot set the video mode\n");
    return 1;
  }
  zeltra::Console& c = platform->console();
  zeltra::demo::draw_demo_screen(c);
  c.show_cursor(std::getenv("ZELTRA_DEMO_NO_CURSOR") == nullptr);
  append_line(std::getenv("ZELTRA_DEMO_PID"), static_cast<long>(getpid()));
  const char* log_path = std::getenv("ZELTRA_DEMO_KEYS");
  std::string line;
  bool extended = false;
  while (!platform->termination_requested()) {
    if (!platform->key_waiting()) {
      platform->idle(INT64_MAX);
      continue;
    }
    const int code = platform->read_key();
    append_line(log_path, code);
    line += std::to_string(code) + " ";
    if (line.size() > 70) line = line.substr(line.size() - 70);
    c.set_text_position(28, 1);
    c.write_text(line + std::string(79 - line.size(), ' '));
    const bool was_extended = extended;
    extended = !was_extended && code == zeltra::keys::kExtended;
    if (was_extended && code == zeltra::keys::kF7) break;
  }
  platform->restore_video_mode();
  return 0;
}
