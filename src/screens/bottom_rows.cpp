/*
 * Redraws the three bottom rows together, forcing the alarm line past its unchanged-text check.
 */
#include "screens/bottom_rows.h"

#include "screens/alarm_line.h"
#include "screens/message_line.h"
#include "screens/status_line.h"

namespace zeltra {

void draw_bottom_rows(Program& p) {
  draw_message_line(p);
  draw_alarm_line(p, true);
  show_status_line(p);
}

}  // namespace zeltra
