#pragma once
#include "state/program.h"

namespace zeltra {

// Status decoders: each reads the decode copy of the reply in tx_buffer.
void decode_switch_id(Program& p);
void decode_switch_operating(Program& p);
void decode_switch_monitor(Program& p);
void decode_unit_id_a(Program& p);
void decode_unit_id_b(Program& p);
void decode_unit_operating(Program& p);  // unit 1 when polled_unit is 1, else unit 2
void decode_unit_monitor(Program& p);
void decode_switch_faults(Program& p);
void decode_unit_faults(Program& p);

// The fault flag state machine on status entry `entry` of polled_unit.
void report_fault(Program& p, int entry);
void report_na(Program& p, int entry);
void report_clear(Program& p, int entry);

// Tenths of a dB shown for a DCA count (0.5 dB steps, 0.0 to 31.0).
int dca_tenths(int n);

}  // namespace zeltra
