// Placeholder bodies; the screen framework replaces them.
#include "screens/fields.h"

#include <algorithm>
#include <cstring>

namespace zeltra {

// The units lie one after another in a flat table, so entry must stay below kStatusEntries; a
// larger one would land in the next unit's fields.
FieldDesc& status_field(Program& p, int unit, int entry) {
  return p.screens.status_fields[unit * kStatusEntries + entry];
}
FieldDesc& preselect_field(Program& p, int unit, int entry) {
  return p.screens.preselect_fields[unit * kPreselectEntries + entry];
}
FieldDesc& comm_field(Program& p, int unit, int entry) {
  return p.screens.comm_fields[unit * kCommEntries + entry];
}
void update_field(FieldDesc& f, std::string_view text) {
  if (text == f.value) {
    f.shown = 1;
    return;
  }
  set_field_text(f, text);
  // refresh_ranges draws fields whose flag is 0, so the new text appears at the next refresh.
  f.shown = 0;
}
void set_field_text(FieldDesc& f, std::string_view text) {
  // One byte is kept for the terminator: a capacity of 8 takes 7 characters and cuts the rest.
  const std::size_t n = std::min<std::size_t>(text.size(), f.capacity > 0 ? f.capacity - 1 : 0);
  std::memcpy(f.value, text.data(), n);
  f.value[n] = '\0';
}
void refresh_status_values(Program&, int) {}
void refresh_preselect_values(Program&, int) {}
void refresh_comm_values(Program&, int) {}
void invalidate_page(Program&) {}
void clear_fault_marks(Program&) {}
void blinking_cursor_pause(Program&) {}

}  // namespace zeltra
