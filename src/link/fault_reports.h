#pragma once
#include <optional>

#include "platform/clock.h"
#include "state/program.h"

namespace zeltra {

// A fault bit that a reply reports for status flag `entry` of `unit`. The moment the fault
// was first read when it may be taken: the flag shows "FLT" already, or the reply before for
// the flag reported the fault too (then that reply's moment). Otherwise the report is only
// remembered with this moment, the flag stays as it is and the unit's faults are asked for
// again at once, so one garbled fault character never makes a record.
std::optional<DateTime> fault_confirmed(Program& p, int unit, int entry);
// The flag's reply reported no fault: a waiting one is forgotten.
void forget_fault_report(Program& p, int unit, int entry);
// True while a fault of `unit` waits for its second reply.
bool fault_pending(const Program& p, int unit);
// The answering unit whose waiting fault is to be read again at once, if any (-1: none). Each
// unit's faults are asked for at most a few times in a row for it; after that the page's own
// reads settle it.
int unit_to_confirm_faults(const Program& p);
// A poll of the unit's faults went out to settle a waiting fault.
void fault_confirmation_sent(Program& p, int unit);

}  // namespace zeltra
