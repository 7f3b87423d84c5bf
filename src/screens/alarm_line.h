#pragma once
#include <string>

#include "screens/geometry.h"
#include "state/program.h"

namespace zeltra {

// Row 29, the alarm line, on every page but the banner: the standing faults (flags that read
// "FLT" now; a fault gone but latched as "OK*" does not stand), newest first, as
// "FAULT  UNIT B HPA" items, as many as fit, then "+N more"; blank when nothing stands.
constexpr int kAlarmRow = geometry::kFirstFreeRow + 1;

// The status flag `entry` of `unit` has just turned to "FLT": it heads the line from now on.
void fault_now_standing(Program& p, Unit unit, int entry);
// The line as the fault flags give it now.
std::string alarm_line_text(Program& p);
// Draws row 29 when its text changed (after a fault reply) or always (`force`, after a page
// was drawn on a cleared screen).
void draw_alarm_line(Program& p, bool force = false);

}  // namespace zeltra
