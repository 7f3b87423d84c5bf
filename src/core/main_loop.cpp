// Placeholder bodies; the application core replaces them.
#include "core/main_loop.h"

namespace zeltra {

int run_program(Platform&) { return 0; }
void clock_step(Program&) {}
void end_field_edit(Program& p) {
  p.commands.field_edit_active = 0;
  for (auto& h : p.commands.edit_hold) h = 0;
}
int receive_callback(Program& p, int, uint8_t) {
  p.core.rx_data_flag = 1;
  return 0;
}
void reply_timeout_callback(Program& p, int) { p.core.reply_timed_out = 1; }
void set_line_parameters(Program&) {}
void report_error(Program&, const char*) { throw ProgramExit{1}; }

}  // namespace zeltra
