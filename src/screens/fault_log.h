#pragma once
#include "state/program.h"

namespace zeltra {

constexpr const char* kFaultLogFile = "zeltra.flt";

// The fault list starts empty (head points to itself, selected entry is the head).
void init_fault_log(Program& p);
// Loads the file. Lines that no record can hold (cut at 128 characters, or holding control
// bytes) are not loaded; the file as it was is then kept as zeltra.flt.bad and row 28 says so.
void load_fault_log(Program& p);
// Replaces the whole file with the list.
void save_fault_log(Program& p);
// Saves the records added since the last save: appended to the file in one write when they
// went to the end of the list and the file is the one this program last wrote; otherwise
// the whole file is replaced. Nothing when no record was added.
void save_new_faults(Program& p);
// fault_count := number of records.
void count_faults(Program& p);

// Description of a status fault flag (the entries of fault_entries(unit));
// an empty text for any other entry.
const char* fault_text_for(Unit unit, int entry);

// Reads a fault record from one line of the file: up to four tab-separated fields (leading
// and repeated tabs count as one separator), each cut to its capacity.
FaultRecord parse_fault_line(const char* line);

}  // namespace zeltra

namespace zeltra {
// Adds a fault record for status entry `entry` of polled_unit after the selected entry,
// stamped with `first_read` (when the fault was first read; now without it);
// save_new_faults writes it.
void add_fault(Program& p, int entry, const DateTime& first_read);
void add_fault(Program& p, int entry);
}  // namespace zeltra
