// Placeholder body; field editing replaces it.
#include "commands/editing.h"

namespace zeltra {

void load_field(Program&) {}

}  // namespace zeltra
