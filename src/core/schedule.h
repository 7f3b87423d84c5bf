#pragma once
#include <cstdint>

#include "state/program.h"

namespace zeltra {

// T1, T2, T3 from user_br: 8/16/24, or 12/24/36 for the slow rates 600 and 300 baud.
void set_schedule_thresholds(Program& p);

// The poll schedule: the first rule that holds runs. Returns false when no rule fired, so
// the caller may idle.
bool run_poll_schedule(Program& p);

// How many half-second ticks from now the poll schedule has its next thing to do if nothing
// else happens meanwhile: 0 when a rule holds now, kNoScheduleTick when only a reply, a
// time-out, a key or the fault watch can move it (a command outstanding, an edit open, a page
// without a schedule). The main loop sleeps through the ticks before it.
constexpr int kNoScheduleTick = INT32_MAX;
int schedule_ticks_ahead(Program& p);

// After a reply time-out: marks the unit that last_command_code names as silent and moves
// the schedule on to the next unit's slot.
void mark_silent_unit(Program& p);
// Marks `unit` "No Communication " (its no_comm flag and header text, drawn on the pages that
// show the header) without moving the schedule.
void mark_unit_silent(Program& p, Unit unit);

}  // namespace zeltra
