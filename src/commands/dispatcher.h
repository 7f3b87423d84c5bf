#pragma once
#include "state/program.h"

namespace zeltra {

// Reads one keystroke and acts on it.
void dispatch_key(Program& p);
// Fills the comm/util address, baud-rate and parity texts from the configuration.
void fill_comm_texts(Program& p);

}  // namespace zeltra
