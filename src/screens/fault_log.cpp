// Placeholder bodies; the fault log replaces them.
#include "screens/fault_log.h"

namespace zeltra {

void init_fault_log(Program&) {}
void load_fault_log(Program&) {}
void save_fault_log(Program&) {}

}  // namespace zeltra

namespace zeltra {
void add_fault(Program&, int) {}
}  // namespace zeltra
