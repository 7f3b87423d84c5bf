#pragma once
#include "state/program.h"

namespace zeltra {

// Timer ticks for which a "LOCK" or "ERR" notice stands (about 1.5 s).
constexpr int kNoticeTicks = 27;

// At the selected field's start: `blanks` blanks, then `notice` in alarm_colour, standing
// for kNoticeTicks (keys unread); the text colour is text_colour again afterwards.
void show_notice(Program& p, int blanks, const char* notice);

}  // namespace zeltra
