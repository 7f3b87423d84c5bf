#pragma once
#include "state/program.h"

namespace zeltra {

// Poll sequences: each call sends at most one command and advances its unit's step.
void poll_switch_status(Program& p);
void poll_unit_a_status(Program& p);
void poll_unit_b_status(Program& p);
void poll_unit_a_preselect(Program& p);
void poll_unit_b_preselect(Program& p);
void poll_switch_comm(Program& p);
void poll_unit_a_comm(Program& p);
void poll_unit_b_comm(Program& p);
void reread_faults(Program& p);
// F6 refreshes everything the page shows: the next poll of each unit starts with its
// identification again, and the fault flags that show "N/A" (which a clear report never
// changes) go back to "XXX" until their next report.
void reread_everything(Program& p);
void reread_operating_status(Program& p);

// The fault watch's poll: PACFS_ to `unit` on any page, between the page's own polls. It
// shows no poll marker and moves no step counter or slot; its reply is taken by
// decode_watch_reply, its time-out marks the unit silent and nothing else.
void watch_unit_faults(Program& p, Unit unit);

// The same for a silent unit on a page without polls of its own: its identification (ET_),
// whose acceptance ends its "No Communication" mark, so that its faults are watched again.
void watch_unit_identity(Program& p, Unit unit);

// A poll of `unit` was answered (a whole reply, garbled or not) or got none. A unit that
// answered one of its last two polls is there: while its identification is asked for again
// (after a time-out, or while a different one waits for its second reply), the status page
// goes on with the unit's status polls in the same slot, so a reply lost to noise no longer
// costs the unit's status for as long as its long identification fails to come through
// whole. An identification poll followed so that got no answer closes the slot as an
// identification poll alone does.
void note_poll_answered(Program& p, Unit unit, bool answered);

// Restarts the poll cycle from the switch slot (going to screen 1, 2 or 3).
void restart_poll_cycle(Program& p);

}  // namespace zeltra
