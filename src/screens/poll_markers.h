#pragma once
#include "state/program.h"

namespace zeltra {

// "*Polling*" under the unit being polled on the current field page, the other units'
// markers blanked; the cursor stays where it is.
void show_poll_marker(Program& p, Unit unit);
// Blanks the unit's marker; the cursor stays where it is.
void clear_poll_marker(Program& p, Unit unit);

}  // namespace zeltra
