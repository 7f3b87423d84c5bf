#pragma once
#include <string_view>

#include "state/program.h"

namespace zeltra {

FieldDesc& status_field(Program& p, Unit unit, int entry);
FieldDesc& preselect_field(Program& p, Unit unit, int entry);
FieldDesc& comm_field(Program& p, Unit unit, int entry);

// Entries per unit of the table that belongs to a screen code (the comm/util table for every
// code but 1 and 2), and one of its fields.
int entries_per_unit(Screen screen);
FieldDesc& screen_field(Program& p, Screen screen, Unit unit, int entry);
// The field of sel_unit / sel_entry in the table of current_screen.
FieldDesc& selected_field(Program& p);

// Field update rule: equal text marks the field shown; a different text is copied in (cut
// to the field's capacity) and marks it not shown.
void update_field(FieldDesc& f, std::string_view text);
// Copies a text into the field (cut to its capacity) without touching shown.
void set_field_text(FieldDesc& f, std::string_view text);
// The field's value text, never past its NUL or the buffer's end.
std::string_view value_text(const FieldDesc& f);
// The field's name as its label shows it, without " = " and the blanks before it: "UCF",
// "UL" (of " UL = "), "Baud Rate".
std::string_view label_name(const FieldDesc& f);

// The status entries that are the unit's fault flags.
EntryRange fault_entries(Unit unit);

void invalidate_page(Program& p);
void clear_fault_marks(Program& p);

}  // namespace zeltra
