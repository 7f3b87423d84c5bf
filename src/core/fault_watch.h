#pragma once
#include <cstdint>

#include "state/program.h"

namespace zeltra {

// The fault watch keeps each unit's fault status read on every page, not only on the status
// page: a fault is recorded when it is first read and stamped with that moment, whatever the
// operator is looking at. The status page's own sequences read every answering unit's faults
// once a cycle, so there the watch stays out. Elsewhere an answering unit whose faults were
// last asked for fault_watch_interval_us (10 s) ago or more gets one PACFS_ between the page's
// own polls (the most overdue unit first): its reads then stand at most the interval plus the
// exchanges that may be running apart (under 15 s at 9600 baud). On the pages without polls
// of their own (terminal, keys, fault log) a silent unit is asked for its identification
// once an interval instead, so that one lost reply does not end its watch for as long as
// the operator stays there.
// A new fault is taken from two replies in a row (link/fault_reports.h): on every page, the
// status page too, a unit whose fault waits for its second reply has its faults read again
// at once, and the record keeps the moment of the first.

// Sends the watch's next poll when one is due; false when none is. The caller has checked
// that no command is outstanding and no edit is open (an acquisition runs outside the loop).
bool run_fault_watch(Program& p);

// When the watch sends its next poll if nothing else happens first (monotonic); INT64_MAX
// when only a reply, a key or a page change can make one due.
int64_t fault_watch_due_us(const Program& p);

// The watch poll's reply: decoded on any page; on the fault-log page a new record shows at
// once.
void take_watch_reply(Program& p);

// The watch poll got no answer: the unit is marked silent; the page's schedule is not moved.
void watch_poll_timed_out(Program& p);

}  // namespace zeltra
