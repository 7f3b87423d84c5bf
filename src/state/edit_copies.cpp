#include "state/edit_copies.h"

#include <cstring>

#include "state/fields.h"

namespace zeltra {

namespace {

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
  if (is_field_page(screen)) {
    const FieldDesc& f = selected_field(p);
    copy_text(c.edit_base, f.value, FieldDesc::kValueSize);
  }
  copy_text(c.edit_buffer, c.edit_base, kEditBaseSize);
  copy_text(c.saved_field_text, c.edit_base, kEditBaseSize);
  c.edit_ptr = 0;
}

void end_field_edit(Program& p) {
  p.commands.field_edit_active = 0;
  for (auto& h : p.commands.edit_hold) h = 0;
}

}  // namespace zeltra
