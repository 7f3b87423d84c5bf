/*
 * Keeps one message as state in p.screens.message and draws the row from that state, so a message
 * set before the first page is kept and appears once a page builder draws its bottom rows.
 */
#include "screens/message_line.h"

#include "platform/console_model.h"
#include "screens/console.h"

namespace zeltra {

namespace {

// The banner and the start-up questions come before the first page; they keep rows 28-30.
bool page_up(const Program& p) { return p.screens.current_screen != Screen::None; }

}  // namespace

void show_message(Program& p, std::string_view text, int colour, MessageEnd end) {
  MessageLine& m = p.screens.message;
  // Text beyond the screen's width is cut, not wrapped.
  m.text.assign(text.substr(0, Console::kCols));
  m.colour = colour;
  m.until_key = end == MessageEnd::NextKey;
  draw_message_line(p);
}

void clear_message(Program& p) {
  MessageLine& m = p.screens.message;
  // Read before the text is cleared; with nothing standing, the row is not written again.
  const bool was_shown = !m.text.empty();
  m.text.clear();
  m.until_key = false;
  if (was_shown) draw_message_line(p);
}

void message_key_arrived(Program& p) {
  // A message shown with MessageEnd::Cleared has until_key false and stays.
  if (p.screens.message.until_key) clear_message(p);
}

bool message_shown(const Program& p) { return !p.screens.message.text.empty(); }

void draw_message_line(Program& p) {
  if (!page_up(p)) return;
  const MessageLine& m = p.screens.message;
  write_screen_row(p, kMessageRow, m.text, m.colour);
}

}  // namespace zeltra
