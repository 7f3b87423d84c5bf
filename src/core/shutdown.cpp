/*
 * Ends the run, releasing the platform before saving the fault log.
 */
#include "core/shutdown.h"

#include "screens/fault_log.h"
#include "state/program_exit.h"

namespace zeltra {

int exit_program(Program& p) {
  release_platform(p);
  save_fault_log(p);
  return 0;
}

}  // namespace zeltra
