#include "commands/terminal.h"

namespace zeltra {

void load_key_macros(Program&) {}

}  // namespace zeltra
