// Placeholder body; the equipment link replaces it.
#include "link/replies.h"

namespace zeltra {

void dispatch_reply(Program& p) {
  p.core.reply_buffer[0] = '\0';
  p.core.reply_write_pos = 0;
}

}  // namespace zeltra
