#pragma once
#include <string>

#include "state/program.h"

namespace zeltra {

// The program's state in the Prometheus text format (version 0.0.4), as the node
// exporter's textfile collector reads it. A unit that does not answer shows only
// zeltra_unit_up 0 and the time of its last reply, so a stale value never looks live;
// values the equipment reports as N/A, and those not read yet, are left out.
std::string metrics_text(Program& p);

}  // namespace zeltra
