#pragma once
#include "state/program.h"

namespace zeltra {

// The acquisition procedures of the comm/util page's "Acquire Comm? = YES". Each runs to its
// end inside the Enter key's handling, with "WORKING" blinking in the unit's field, and
// ends the edit.

// Single set-up: probes addresses and rates with "PS_" until the transceiver answers; the
// PC's port follows it. A waiting key stops the search after the current probe.
void acquire_single_unit(Program& p);

// Redundant set-up: the same search for the switch unit with "DLS_" (a reply holding "U"
// is a transceiver and is passed over), then reads the transceivers' settings with PACOS_.
void acquire_switch_unit(Program& p);

// Redundant set-up: asks the switch unit (POLL_A or POLL_B) for the settings of the
// transceiver sel_unit. The PC's port stays as it is.
void acquire_unit_via_switch(Program& p);

// A "FAILED" notice stays on the comm/util page until the operator's next key there; this
// puts the field's value back in its place. Called for every key.
void clear_acquire_notice(Program& p);

}  // namespace zeltra
