#pragma once
#include "state/program.h"

namespace zeltra {

// Turns the selected field of page 1, 2 or 3 (its value text already written back) into
// one setting command and sends it, or starts an acquisition for "Acquire Comm?" set to
// "YES". A value that makes no command (an address that is not all digits, "NO") still
// sends the frame's head alone, whose reply or time-out ends the edit.
void send_edit(Program& p);

}  // namespace zeltra
