#include "core/colours.h"

namespace zeltra {

void set_colour_roles(Program& p) {
  Colours& c = p.core.colours;
  if (p.core.config.display_type == 1) {
    c.alarm_colour = 15;
    c.select_colour = 15;
    c.text_colour = 15;
    c.dim_colour = 14;
    c.frame_colour = 14;
    c.back_colour = 0;
    c.logo_colour = 14;
    // mark_colour keeps its initial 0, the background: the choice marks do not show.
  } else {
    c.alarm_colour = 12;
    c.select_colour = 14;
    c.text_colour = 15;
    c.dim_colour = 7;
    c.frame_colour = 9;
    c.back_colour = 0;
    c.logo_colour = 13;
    c.mark_colour = 14;
  }
}

}  // namespace zeltra
