#include "link/port_settings.h"

#include "link/reception.h"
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
}

}  // namespace zeltra
