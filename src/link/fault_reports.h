#pragma once
#include <optional>

#include "platform/clock.h"
#include "state/program.h"

namespace zeltra {

// A fault flag goes into "FLT" or out of it only when two fault replies in a row agree, and
// agree on the whole fault character that holds the flag, not only on its bit: the first such
// report is only remembered, the flag stays as it is and the unit's faults are asked for again
// at once. A character the line garbled seldom comes twice the same, so garbled characters
// make no record, neither of a fault that is not there nor (by a fault that seems to go and
// come back) a second one of a fault that stands. `character` is the reply's fault character
// that holds the flag.

// A fault bit that a reply reports for status flag `entry` of `unit`. The moment the fault
// was first read when it may be taken: the flag shows "FLT" already, or the reply before for
// the flag reported the fault in the same character (then the moment of the first of the
// replies in a row that reported the fault). Otherwise nothing.
std::optional<DateTime> fault_confirmed(Program& p, Unit unit, int entry, uint8_t character);
// The reply reports the flag free of its fault (clear or not applicable). True when that may
// be taken: the flag does not show "FLT", or the reply before for the flag said so too, in the
// same character.
bool fault_gone_confirmed(Program& p, Unit unit, int entry, uint8_t character);
// True while a change of a fault flag of `unit` waits for its second reply.
bool fault_pending(const Program& p, Unit unit);
// The answering unit whose waiting change is to be read again at once, if any. Each
// unit's faults are asked for at most a few times in a row for it; after that the page's own
// reads settle it.
std::optional<Unit> unit_to_confirm_faults(const Program& p);
// A poll of the unit's faults went out to settle a waiting change.
void fault_confirmation_sent(Program& p, Unit unit);

}  // namespace zeltra
