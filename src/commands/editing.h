#pragma once
#include "state/program.h"

namespace zeltra {

// Home on pages 1-3: the page's first field (the field its builder selects).
void select_first_field(Program& p);
// Tab on pages 1-3: entry 0 of the next unit column.
void next_unit_column(Program& p);

// Opens an edit of the selected field: field_edit_active and its unit's edit_hold.
void begin_edit(Program& p);

// A character typed into the selected field (letters upper-cased); a field showing "N/A"
// takes none. At the position past the field's end it replaces the last character.
void enter_character(Program& p, int code);
// Space at the field's first position: the field's next value, or a typed blank on a field
// that does not step.
void step_value(Program& p);
// Backspace: the character before the edit position leaves the edit text.
void erase_character(Program& p);
// Esc: ends the edit and shows the field's value again.
void cancel_edit(Program& p);
// Enter: with an edit open, the edit is laid over the value, written back and sent (a
// hazardous one asks first, commands/safe_edit.h); with none, the "ERR" flash.
void enter_edit(Program& p);
// The edit already laid over the value is written back and sent.
void send_merged_edit(Program& p);

// A character key (not extended) on pages 1-3.
void edit_key(Program& p, int code);

}  // namespace zeltra
