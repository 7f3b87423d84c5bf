#pragma once
#include "state/program.h"

namespace zeltra {

// The start-up banner: the maker's logo in a rounded frame, name and version, the
// identification block and the prompt; stays for nine half-second ticks or until a key.
void show_banner(Program& p);

// Only the picture, without the wait (for pictures of it).
void draw_banner(Program& p);

}  // namespace zeltra
