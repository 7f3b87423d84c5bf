// Placeholder bodies; the equipment link replaces them.
#include "link/polls.h"

namespace zeltra {

void poll_switch_status(Program&) {}
void poll_unit_a_status(Program&) {}
void poll_unit_b_status(Program&) {}
void poll_unit_a_preselect(Program&) {}
void poll_unit_b_preselect(Program&) {}
void poll_switch_comm(Program&) {}
void poll_unit_a_comm(Program&) {}
void poll_unit_b_comm(Program&) {}
void reread_faults(Program&) {}
void reread_operating_status(Program&) {}

}  // namespace zeltra
