#include "link/port_settings.h"

#include "link/reception.h"
#include "state/fields.h"
#include "state/settings_file.h"
#include "state/line_texts.h"

namespace zeltra {

void apply_port_settings(Program& p, const PortChoice& choice) {
  Config& c = p.core.config;
  c.user_addr = choice.user_addr;
  if (const char* text = baud_text_of(choice.user_br)) {
    c.user_br = choice.user_br;
    c.baud_text = text;
  }
  c.user_ps = choice.user_ps;
  set_line_parameters(p);
  write_settings_file(p);
  // The unit the PC talks to now uses this line: its comm/util fields show it at once, not
  // only after their next poll (a change made in terminal mode showed the old rate there).
  const Unit unit = redundant(p) ? Unit::Switch : Unit::A;
  update_field(comm_field(p, unit, 1), c.baud_text);
  update_field(comm_field(p, unit, 2), parity_text_of(c.user_ps));
}

}  // namespace zeltra
