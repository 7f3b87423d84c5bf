#pragma once
#include "state/program.h"

namespace zeltra {

// Row 2: the units' identification texts, or the not-in-use texts of the single set-up.
void draw_unit_header_line(Program& p);

// One unit's identification text (unit_id_text) over its place in the header, in the
// current text colour; the cursor stays where it is.
void show_unit_id(Program& p, Unit unit);
// The unit answers no more: "No Communication " becomes its text and shows in the alarm
// colour on the pages that have the header; the cursor stays where it is.
void show_no_communication(Program& p, Unit unit);
// "Duplicate Address" over a transceiver's place in the header, in the alarm colour; the
// cursor stays where it is.
void show_duplicate_address(Program& p, Unit unit);

}  // namespace zeltra
