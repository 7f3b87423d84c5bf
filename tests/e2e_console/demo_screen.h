#pragma once
#include "platform/console_model.h"

namespace zeltra::demo {

// The demo's screen: the three-panel status frame, a title, a field label with its
// choice-field mark and the line where the keys are shown.
inline void draw_demo_screen(Console& c) {
  c.set_draw_colour(9);
  c.rectangle(false, 0, 35, 639, 392);
  c.rectangle(false, 4, 39, 211, 388);
  c.rectangle(false, 216, 39, 421, 388);
  c.rectangle(false, 426, 39, 635, 388);
  c.set_text_window(1, 1, 30, 80);
  c.set_text_colour(15);
  c.set_text_position(1, 25);
  c.write_text("CONSOLE DEMO - STATUS FRAME");
  c.set_text_colour(14);
  c.set_text_position(5, 3);
  c.write_text("Baud Rate = 9600");
  c.set_draw_colour(14);
  c.move_to(16, 16 * 5 - 2);  // the mark under the "B"
  c.line_to(23, 16 * 5 - 2);
  c.set_text_colour(15);
  c.set_text_position(5, 29);
  c.write_text("UNIT A");
  c.set_text_position(5, 55);
  c.write_text("UNIT B");
  c.set_text_position(27, 1);
  c.write_text("Keys:");
}

}  // namespace zeltra::demo
