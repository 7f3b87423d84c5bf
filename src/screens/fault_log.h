#pragma once
#include "core/program.h"

namespace zeltra {

// The fault list starts empty (head points to itself, selected entry is the head).
void init_fault_log(Program& p);
void load_fault_log(Program& p);
void save_fault_log(Program& p);

}  // namespace zeltra
