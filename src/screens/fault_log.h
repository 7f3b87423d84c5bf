#pragma once
#include "core/program.h"

namespace zeltra {

// The fault list starts empty (head points to itself, selected entry is the head).
void init_fault_log(Program& p);
void load_fault_log(Program& p);
void save_fault_log(Program& p);

}  // namespace zeltra

namespace zeltra {
// Adds a fault record for status entry `entry` of polled_unit after the selected entry and
// saves the log.
void add_fault(Program& p, int entry);
}  // namespace zeltra
