/*
 * Moves text between the selected field and the edit copies: load_field fills the copies from the
 * field, write_back stores the edited text in it, and end_field_edit ends the edit's hold on the
 * page keys.
 */
#include "state/edit_copies.h"

#include <cstring>
#include <string_view>

#include "state/fields.h"

namespace zeltra {

std::string_view edit_text(const Program& p) {
  return {p.commands.edit_buffer, strnlen(p.commands.edit_buffer, kEditBufferSize)};
}

void load_field(Program& p) {
  CommandState& c = p.commands;
  const Screen screen = p.screens.current_screen;
  // On a page without fields edit_base keeps its earlier text, which then goes into both other
  // copies.
  if (is_field_page(screen)) {
    const FieldDesc& f = selected_field(p);
    copy_text(c.edit_base, f.value, FieldDesc::kValueSize);
  }
  copy_text(c.edit_buffer, c.edit_base, kEditBaseSize);
  copy_text(c.saved_field_text, c.edit_base, kEditBaseSize);
  c.edit_ptr = 0;
}

void write_back(Program& p) {
  CommandState& c = p.commands;
  c.edit_ptr = 0;
  std::string_view text = edit_text(p);
  // Without a blank, find gives npos and the whole text stays; "9600 " becomes "9600".
  text = text.substr(0, text.find(' '));
  set_field_text(selected_field(p), text);
}

void end_field_edit(Program& p) {
  // An open terminal list holds the page keys as an edit does; only its choice closes it.
  const TerminalState& t = p.commands.terminal;
  p.commands.field_edit_active = t.baud_select_open || t.parity_select_open ? 1 : 0;
  p.commands.edit_hold = {};
}

}  // namespace zeltra
