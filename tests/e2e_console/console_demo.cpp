// A small program on the real platform for the end-to-end tests: draws the three-panel
// status frame and a few texts, then shows every key code it reads (and appends it to the
// file named by ZELTRA_DEMO_KEYS) until F7 or a termination signal.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/keys.h"
#include "platform/posix_platform.h"

namespace {

void draw_frame(zeltra::Console& c) {
  c.set_draw_colour(9);
  c.rectangle(false, 0, 35, 639, 392);
  c.rectangle(false, 4, 39, 211, 388);
  c.rectangle(false, 216, 39, 421, 388);
  c.rectangle(false, 426, 39, 635, 388);
  c.set_text_colour(15);
  c.set_text_window(1, 1, 30, 80);
  c.set_text_position(1, 25);
  c.write_text("CONSOLE DEMO - STATUS FRAME");
  c.set_text_colour(14);
  c.set_text_position(5, 3);
  c.write_text("Baud Rate = 9600");
  c.set_draw_colour(14);
  c.move_to(16, 16 * 5 - 2);  // a choice-field mark under the "B"
  c.line_to(23, 16 * 5 - 2);
  c.set_text_colour(15);
  c.set_text_position(5, 29);
  c.write_text("UNIT A");
  c.set_text_position(5, 55);
  c.write_text("UNIT B");
}

}  // namespace

int main() {
  auto platform = zeltra::make_posix_platform();
  if (!platform->set_video_mode()) {
    std::fprintf(stderr, "console_demo: cannot set the video mode\n");
    return 1;
  }
  zeltra::Console& c = platform->console();
  draw_frame(c);
  const char* log_path = std::getenv("ZELTRA_DEMO_KEYS");
  c.set_text_position(27, 1);
  c.set_text_colour(15);
  c.write_text("Keys:");
  c.show_cursor(std::getenv("ZELTRA_DEMO_NO_CURSOR") == nullptr);
  std::string line;
  bool extended = false;
  while (!platform->termination_requested()) {
    if (!platform->key_waiting()) {
      platform->idle(INT64_MAX);
      continue;
    }
    const int code = platform->read_key();
    if (log_path != nullptr) {
      if (FILE* f = std::fopen(log_path, "a")) {
        std::fprintf(f, "%d\n", code);
        std::fclose(f);
      }
    }
    line += std::to_string(code) + " ";
    if (line.size() > 70) line = line.substr(line.size() - 70);
    c.set_text_position(28, 1);
    c.write_text((line + std::string(80 - line.size() - 1, ' ')).c_str());
    const bool was_extended = extended;
    extended = !was_extended && code == zeltra::keys::kExtended;
    if (was_extended && code == zeltra::keys::kF7) break;
  }
  platform->restore_video_mode();
  return 0;
}
