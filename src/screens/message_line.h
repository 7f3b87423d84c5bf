#pragma once
#include <string_view>

#include "screens/geometry.h"
#include "state/program.h"

namespace zeltra {

// Row 28, the message line: one message at a time below every page but the banner (an open
// edit, a question, NO ANSWER, why a key was refused), in the same cells in the terminal and
// the window.
//
//   show_message(p, "NO ANSWER UCF", p.core.colours.alarm_colour);            // next key ends it
//   show_message(p, "EDIT UCF: ...", p.core.colours.select_colour, MessageEnd::Cleared);
//   clear_message(p);                                                          // blank row 28
//
// A new message replaces the one standing. The keyboard dispatcher calls message_key_arrived
// before a key does its work, so a NextKey message is gone when the key's own drawing starts
// (and that may show the next message). The message survives page changes: every page draws
// it again (draw_bottom_rows). While no page is up (the banner, the start-up questions) a
// message is kept but not drawn.
constexpr int kMessageRow = geometry::kFirstFreeRow;

enum class MessageEnd {
  NextKey,  // the next key the dispatcher reads ends it
  Cleared,  // stands until clear_message or the next show_message
};

void show_message(Program& p, std::string_view text, int colour,
                  MessageEnd end = MessageEnd::NextKey);
void clear_message(Program& p);
// A key has arrived: ends a NextKey message.
void message_key_arrived(Program& p);
// True while a message stands (for tests and for callers that must not cover one).
bool message_shown(const Program& p);
// Draws row 28 from the state (the page builders, through draw_bottom_rows).
void draw_message_line(Program& p);

}  // namespace zeltra
