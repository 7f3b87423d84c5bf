#pragma once
#include "state/program.h"

namespace zeltra {

// Handles the complete reply in reply_buffer; on return reply_buffer is empty.
// A poll reply is decoded only when it has the form its decoder reads (link/reply_forms.h).
void dispatch_reply(Program& p);

// The poll-reply branch without that check: the decode copy, the decoder that
// last_command_code names and the redraw after it. (The decoders' own rules are tested
// through it.)
void decode_poll_reply(Program& p);

// The reply to the fault watch's poll, on whatever page is up: decoded when it has its form
// (a new fault is recorded and rings, the alarm line follows), drawn only on the status page;
// the keyboard is free again and reply_buffer empty.
void decode_watch_reply(Program& p);

}  // namespace zeltra
