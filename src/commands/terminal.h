#pragma once
#include "state/program.h"

namespace zeltra {

// Loads (or creates) the key-macro file. Terminal mode arrives later; until then nothing.
void load_key_macros(Program& p);

}  // namespace zeltra
