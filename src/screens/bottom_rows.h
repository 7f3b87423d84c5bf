#pragma once
#include "state/program.h"

namespace zeltra {

// Rows 28-30 below every page: each page builder calls this last, after the page is current,
// so the message, the alarm line and the status line come back on the cleared screen of the
// new page. Between pages each row follows its own changes (show_message, draw_alarm_line
// after a fault reply, show_status_line after every pass of the main loop).
void draw_bottom_rows(Program& p);

}  // namespace zeltra
