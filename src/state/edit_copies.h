#pragma once
#include <cstring>
#include <string_view>

#include "state/program.h"

namespace zeltra {

// The edit text in edit_buffer, never past its NUL or the buffer's end.
std::string_view edit_text(const Program& p);

// Copies the selected field's value into the edit copies.
void load_field(Program& p);

// The edit text, cut at its first blank, becomes the selected field's value text (cut to
// the field's capacity); edit_ptr back to the start of edit_buffer.
void write_back(Program& p);

// True while an edit (or an open terminal list) holds the page keys.
inline bool editing(const Program& p) { return p.commands.field_edit_active != 0; }

// Clears the three edit_hold flags, and field_edit_active unless a terminal list is open.
void end_field_edit(Program& p);

// Copies a text into a fixed buffer, cut to its size, always terminated; reads at most
// src_size characters of the source.
template <std::size_t N>
void copy_text(char (&dst)[N], const char* src, std::size_t src_size) {
  const std::size_t n = src == nullptr ? 0 : strnlen(src, src_size < N ? src_size : N - 1);
  if (n > 0) std::memmove(dst, src, n);
  dst[n] = '\0';
}

}  // namespace zeltra
