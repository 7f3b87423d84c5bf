#pragma once
#include <string_view>

#include "state/program.h"

namespace zeltra {

// An address that a reply reports for `unit` (the switch unit's record of a transceiver, a
// port report of an acquisition). True when it may be taken: it is the address in use (the
// unit's comm/util address), or the previous report for the unit named the same new one.
// A differing address is otherwise only remembered, and the address in use stays, so one
// garbled digit never sends a poll or a setting to another address.
bool address_confirmed(Program& p, Unit unit, std::string_view reported);
// True while a report of a new address for `unit` waits for its second one.
bool address_pending(const Program& p, Unit unit);
// Forgets a waiting report (the operator's own setting of the address took its place).
void forget_address_report(Program& p, Unit unit);

}  // namespace zeltra
