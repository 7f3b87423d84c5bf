/*
 * Writes a short notice over the selected field and holds it there for a fixed number of ticks.
 */
#include "screens/notice.h"

#include <string>

#include "screens/console.h"
#include "screens/selection.h"
#include "state/waits.h"

namespace zeltra {

void show_notice(Program& p, int blanks, const char* notice) {
  Console& console = con(p);
  cursor_to_field_start(p);
  console.write_text(std::string(static_cast<std::size_t>(blanks), ' '));
  // Writing the blanks moved the cursor, so it returns to the start.
  cursor_to_field_start(p);
  console.set_text_colour(p.core.colours.alarm_colour);
  console.write_text(notice);
  console.set_text_colour(p.core.colours.text_colour);
  notice_pause(p, kNoticeTicks);
}

}  // namespace zeltra
