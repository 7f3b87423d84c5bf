#pragma once
#include "state/program.h"

namespace zeltra {

// Handles the complete reply in reply_buffer; on return reply_buffer is empty.
void dispatch_reply(Program& p);

}  // namespace zeltra
