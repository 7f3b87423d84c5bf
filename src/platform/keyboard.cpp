#include "platform/keyboard.h"

#include <cstdint>

#include "platform/keys.h"

namespace zeltra {

namespace {

// Takes back the character echoed last: the cell before the text position (the one under
// it while a wrap is pending, the last column of the row above at column 1) is blanked.
void erase_last_echo(Console& con) {
  const TextPos pos = con.get_text_position();
  TextPos at = pos;
  if (!con.wrap_pending()) {
    if (pos.col > 1) {
      at.col = pos.col - 1;
    } else if (pos.row > 1) {
      const TextWindow w = con.text_window();
      at.row = pos.row - 1;
      at.col = w.right - w.left + 1;
    } else {
      return;
    }
  }
  con.set_text_position(at.row, at.col);
  con.write_text(" ");
  con.set_text_position(at.row, at.col);
}

int next_key(Platform& platform) {
  while (!platform.key_waiting()) {
    if (platform.termination_requested()) return -1;
    platform.idle(INT64_MAX);
  }
  return platform.read_key();
}

}  // namespace

std::string read_line(Platform& platform, std::size_t capacity) {
  std::string line;
  const std::size_t keep = capacity > 0 ? capacity - 1 : 0;
  Console& con = platform.console();
  for (;;) {
    const int key = next_key(platform);
    if (key < 0 || key == keys::kEnter) return line;
    if (key == keys::kExtended) {
      next_key(platform);  // its scan code
      continue;
    }
    if (key == keys::kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        erase_last_echo(con);
      }
      continue;
    }
    // Other control codes and anything outside one byte are not text.
    if (key < keys::kSpace || key == 0x7F || key > 0xFF) continue;
    if (line.size() >= keep) continue;
    const char c = static_cast<char>(key);
    line += c;
    con.write_text(std::string_view(&c, 1));
  }
}

}  // namespace zeltra
