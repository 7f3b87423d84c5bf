#pragma once
#include "state/program.h"

namespace zeltra {

// What the status line reports of the link, noted where it happens.

// A poll reply had its form: its time is the one the status line gives once every unit has
// gone silent.
void note_good_reply(Program& p);

// Notes the moment the port's device is seen gone, and forgets it once the device is back.
// Called on every pass of the main loop.
void follow_port_presence(Program& p);

}  // namespace zeltra
