#pragma once
#include "state/program.h"

namespace zeltra {

// A reply on the terminal page: a confirmed baud rate or parity of the unit the PC talks to
// moves the PC's port (and is saved in zeltra.ini), the lists' marks are redrawn, and the
// reply is echoed in the typing window. On return reply_buffer is empty.
void dispatch_terminal_reply(Program& p);

// The port-following part alone, for a terminal reply that arrives after the operator has left
// the terminal page: the equipment did change, so the PC must follow it.
void follow_terminal_reply(Program& p);

// A terminal line got no reply: the marks go back to the settings in force, and "(no reply)"
// stands where the reply would have.
void terminal_reply_timed_out(Program& p);

}  // namespace zeltra
