// Placeholder bodies; the keyboard dispatcher replaces them.
#include "commands/keys.h"

#include "platform/keys.h"

namespace zeltra {

void dispatch_key(Program& p) {
  int code = p.platform.read_key();
  if (code == 0) {
    code = p.platform.read_key();
    if (code == keys::kF7) p.core.exit_requested = 1;
  }
}
void fill_comm_texts(Program&) {}

}  // namespace zeltra
