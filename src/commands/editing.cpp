#include "commands/editing.h"

#include <cstring>

#include "screens/fields.h"
#include "screens/selection.h"

namespace zeltra {

namespace {

bool redundant(const Program& p) { return p.core.config.redundant_flag != 0; }

// Copies a text into a fixed buffer, cut to its size, always terminated.
template <std::size_t N>
void copy_text(char (&dst)[N], const char* src, std::size_t src_size) {
  const std::size_t n = strnlen(src, src_size < N ? src_size : N - 1);
  std::memmove(dst, src, n);
  dst[n] = '\0';
}

}  // namespace

void load_field(Program& p) {
  CommandState& c = p.commands;
  const int screen = p.screens.current_screen;
  if (screen >= 1 && screen <= 3) {
    const FieldDesc& f = selected_field(p);
    copy_text(c.edit_base, f.value, FieldDesc::kValueSize);
  }
  copy_text(c.edit_buffer, c.edit_base, kEditBaseSize);
  copy_text(c.saved_field_text, c.edit_base, kEditBaseSize);
  c.edit_ptr = 0;
}

void select_first_field(Program& p) {
  ScreenState& s = p.screens;
  const int screen = s.current_screen;
  if (screen < 1 || screen > 3) return;
  s.sel_unit = (redundant(p) && screen != 2) ? 0 : 1;
  s.sel_entry = 0;
  cursor_to_field_start(p);
  load_field(p);
}

void next_unit_column(Program& p) {
  ScreenState& s = p.screens;
  const int screen = s.current_screen;
  if (screen < 1 || screen > 3) return;
  if (!redundant(p)) {
    s.sel_unit = 1;
  } else if (screen == 2) {
    s.sel_unit = s.sel_unit == 1 ? 2 : 1;
  } else {
    s.sel_unit = (s.sel_unit + 1) % 3;
  }
  s.sel_entry = 0;
  cursor_to_field_start(p);
  load_field(p);
}

}  // namespace zeltra
