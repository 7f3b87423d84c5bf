#pragma once
#include "state/program.h"

namespace zeltra {

// Status decoders: each reads the decode copy of the reply in tx_buffer.
void decode_switch_id(Program& p);
void decode_switch_operating(Program& p);
void decode_switch_monitor(Program& p);
void decode_unit_id_a(Program& p);
void decode_unit_id_b(Program& p);
void decode_unit_operating(Program& p);  // Unit A when polled_unit is A, else Unit B
void decode_unit_monitor(Program& p);
void decode_switch_faults(Program& p);
void decode_unit_faults(Program& p);

// Pre-select decoders of a transceiver (Unit A when polled_unit is A, else Unit B): the
// listing fills its pre-select fields, the programmed report its preselect_programmed flags.
void decode_preselects(Program& p);
void decode_programmed(Program& p);

// Comm/util decoders: each sets one field of polled_unit's comm/util column. The address
// also shows in the switch unit's "ASA = " / "ASB = "; the lock text sets unit_locked; a
// unit without RSW, LFE or LPE shows "N/A".
void decode_address(Program& p);
void decode_baud(Program& p);
void decode_parity(Program& p);
void decode_lock(Program& p);
void decode_rfj(Program& p);
void decode_rsw(Program& p);
void decode_lfe(Program& p);
void decode_lpe(Program& p);
void decode_xfe(Program& p);

// The fault flag state machine on status entry `entry` of polled_unit. A fault that turns
// the flag to "FLT" is recorded with the moment it was first read (now without one).
void report_fault(Program& p, int entry, const DateTime& first_read);
void report_fault(Program& p, int entry);
void report_na(Program& p, int entry);
void report_clear(Program& p, int entry);

// Tenths of a dB shown for a DCA count (0.5 dB steps, 0.0 to 31.0).
int dca_tenths(int n);

}  // namespace zeltra
