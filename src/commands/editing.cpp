/*
 * Turns keystrokes on the field pages into an edit of the selected field and passes the finished
 * value on for sending. edit_key picks the action; a typed character goes to the screen and into
 * edit_buffer at edit_ptr, while edit_base keeps the value the edit began from. Enter merges the
 * two, then sends at once or leaves a question standing, which answer_question later settles
 * through send_merged_edit or cancel_edit. The edit stays in these buffers until write_back, so a
 * cancel can still show the field's old value.
 */
#include "commands/editing.h"

#include <cstring>
#include <string>
#include <string_view>

#include "commands/safe_edit.h"
#include "commands/settings_cmds.h"
#include "commands/step_rules.h"
#include "platform/keys.h"
#include "screens/console.h"
#include "screens/notice.h"
#include "screens/selection.h"
#include "state/edit_copies.h"
#include "state/fields.h"

namespace zeltra {

namespace {

bool holds(std::string_view text, const char* what) {
  return text.find(what) != std::string_view::npos;
}

// Looks at the field's own value, not the edit text, so what has been typed so far cannot change
// the answer.
bool value_holds_na(Program& p) { return holds(value_text(selected_field(p)), "N/A"); }

// Stores a character at edit_ptr with a terminator behind it. A gap between the end of the
// edit text and edit_ptr (the cursor was moved right past it) takes the value's own
// characters, which the screen shows there, so that what is sent is what is shown.
void store_at_edit_ptr(Program& p, char ch) {
  CommandState& c = p.commands;
  // The character and its terminator must both fit, so kEditBufferSize - 2 is the last index that
  // takes a character.
  if (c.edit_ptr + 1 >= kEditBufferSize) return;
  const std::size_t base_len = strnlen(c.edit_base, kEditBaseSize);
  // With edit text "1", edit_ptr 3 and base "1234", typing 9 first fills in "23" and gives "1239".
  // Beyond the base's end the gap gets blanks.
  for (std::size_t i = edit_text(p).size(); i < c.edit_ptr; ++i)
    c.edit_buffer[i] = i < base_len ? c.edit_base[i] : ' ';
  c.edit_buffer[c.edit_ptr] = ch;
  c.edit_buffer[c.edit_ptr + 1] = '\0';
}

void write_in(Program& p, int colour, std::string_view text) {
  Console& console = con(p);
  console.set_text_colour(colour);
  console.write_text(text);
  // The console keeps its colour between writes, so the normal one is put back for whatever is
  // drawn next.
  console.set_text_colour(p.core.colours.text_colour);
}

// The selected field's value drawn afresh at its start: select_colour, or dim_colour where
// `dim` holds. Blanks cover the whole field first, so that no typed character outlives it.
void redraw_selected_value(Program& p, bool dim) {
  const FieldDesc& f = selected_field(p);
  blank_field_for_edit(p);
  if (f.width > 4) {
    con(p).write_text(std::string(static_cast<std::size_t>(f.width), ' '));
    cursor_to_field_start(p);
  }
  const Colours& c = p.core.colours;
  write_in(p, dim ? c.dim_colour : c.select_colour, value_text(f));
  cursor_to_field_start(p);
}

// Enter with nothing edited: "ERR" stands in the field, then the value comes back.
void flash_err(Program& p) {
  // Reloading comes first because the text drawn after the notice, and its colour, are taken from
  // the edit text.
  load_field(p);
  show_notice(p, redundant(p) && p.screens.sel_unit == Unit::Switch ? 7 : 8, "ERR");
  blank_field_for_edit(p);
  const bool na = holds(edit_text(p), "N/A");
  const Colours& colours = p.core.colours;
  write_in(p, na ? colours.dim_colour : colours.select_colour, edit_text(p));
  cursor_to_field_start(p);
}

// The edit text laid over the value it was taken from.
void merge_edit(Program& p) {
  CommandState& c = p.commands;
  const std::size_t n = edit_text(p).size();
  if (strnlen(c.edit_base, kEditBaseSize) < n) {
    copy_text(c.edit_base, c.edit_buffer, kEditBufferSize);
  } else {
    // No terminator is copied, so the base's tail survives: "71" over "70.000" gives "71.000". An
    // edit longer than the base replaces it whole in the branch above.
    std::memcpy(c.edit_base, c.edit_buffer, n);
  }
  // The edit text becomes the complete value too, which edit_question needs to judge the edit.
  copy_text(c.edit_buffer, c.edit_base, kEditBaseSize);
}

}  // namespace

void select_first_field(Program& p) {
  ScreenState& s = p.screens;
  const Screen screen = s.current_screen;
  if (!is_field_page(screen)) return;
  // The pre-select page starts at unit A even in a redundant system. The selection must be set
  // before the two calls below, which are given no field and work on the selected one.
  s.sel_unit = (redundant(p) && screen != Screen::Preselect) ? Unit::Switch : Unit::A;
  s.sel_entry = 0;
  cursor_to_field_start(p);
  load_field(p);
}

void next_unit_column(Program& p) {
  ScreenState& s = p.screens;
  const Screen screen = s.current_screen;
  if (!is_field_page(screen)) return;
  if (!redundant(p)) {
    s.sel_unit = Unit::A;
  } else if (screen == Screen::Preselect) {
    // The pre-select page has no switch unit column to stop at, so Tab just alternates between A
    // and B.
    s.sel_unit = s.sel_unit == Unit::A ? Unit::B : Unit::A;
  } else {
    s.sel_unit = cycled_unit(s.sel_unit, 1);
  }
  s.sel_entry = 0;
  cursor_to_field_start(p);
  load_field(p);
}


void begin_edit(Program& p) {
  p.commands.field_edit_active = 1;
  const Unit unit = p.screens.sel_unit;
  p.commands.edit_hold[unit] = 1;
}

void enter_character(Program& p, int code) {
  if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
  // Tested before begin_edit, so a refused character does not open an edit.
  if (value_holds_na(p)) return;
  begin_edit(p);
  ScreenState& s = p.screens;
  CommandState& c = p.commands;
  Console& console = con(p);
  const char ch = static_cast<char>(code);
  const int width = selected_field(p).width;
  // edit_pos counts from 1 and may reach width + 1. In a field of width 4 a fifth character finds
  // edit_pos 5 and edit_ptr 4: it is stored at index 3 over the fourth, and edit_ptr returns to 4.
  if (s.edit_pos > width) {
    // Past the field's end: the last character is replaced; the position stays.
    const TextPos at = console.get_text_position();
    console.set_text_position(at.row, at.col - 1);
    if (c.edit_ptr > 0) --c.edit_ptr;
    console.write_text(std::string_view(&ch, 1));
    store_at_edit_ptr(p, ch);
    ++c.edit_ptr;
    return;
  }
  console.write_text(std::string_view(&ch, 1));
  store_at_edit_ptr(p, ch);
  ++c.edit_ptr;
  ++s.edit_pos;
}

void step_value(Program& p) {
  CommandState& c = p.commands;
  if (holds(edit_text(p), "N/A")) return;
  begin_edit(p);
  const ScreenState& s = p.screens;
  const Unit unit = s.sel_unit;
  const auto& programmed = p.link.preselect_programmed[unit];
  // The step starts from the current edit text, so pressing Space repeatedly walks on from the
  // value last shown, not from the stored one.
  const auto step = step_value_of(s.current_screen, unit, s.sel_entry, edit_text(p), programmed);
  if (!step) {
    enter_character(p, ' ');
    return;
  }
  if (step->value != nullptr) copy_text(c.edit_buffer, step->value, kEditBufferSize);
  // Six blanks wipe the old text, so that a shorter new value leaves no tail of it on the screen.
  if (step->clear_first) {
    con(p).write_text("      ");
    cursor_to_field_start(p);
  }
  con(p).write_text(edit_text(p));
  cursor_to_field_start(p);
}

void erase_character(Program& p) {
  ScreenState& s = p.screens;
  CommandState& c = p.commands;
  if (s.edit_pos <= 1) return;
  --s.edit_pos;
  if (c.edit_ptr > 0) --c.edit_ptr;
  Console& console = con(p);
  const TextPos at = console.get_text_position();
  console.set_text_position(at.row, at.col - 1);
  console.write_text(" ");
  // Writing the blank moved the cursor on, so it is set back for the next character to land there.
  console.set_text_position(at.row, at.col - 1);
  if (c.edit_ptr < kEditBufferSize) c.edit_buffer[c.edit_ptr] = '\0';
}

void cancel_edit(Program& p) {
  // Also reached from a refused question and from the idle time-out, with the edit already merged
  // in the first case. The merge changed only the edit buffers, so value_text can still supply the
  // text to redraw.
  end_field_edit(p);
  p.commands.edit_ptr = 0;
  const bool dim = p.screens.current_screen == Screen::Status &&
                   holds(value_text(selected_field(p)), "/");
  redraw_selected_value(p, dim);
}

void enter_edit(Program& p) {
  if (!editing(p)) {
    flash_err(p);
    return;
  }
  merge_edit(p);
  // A standing question leaves the edit open and merged; nothing is written back or sent until it
  // is answered.
  if (ask_first(p, Question::SendEdit, edit_question(p))) return;
  send_merged_edit(p);
}

void send_merged_edit(Program& p) {
  // write_back must come first, since send_edit builds its command from the field's value and not
  // from the edit text.
  write_back(p);
  p.link.reply_screen = p.screens.current_screen;
  send_edit(p);
}

void edit_key(Program& p, int code) {
  switch (code) {
    case keys::kBackspace:
      erase_character(p);
      break;
    case keys::kTab:
      // Tab is ignored during an edit, because moving the selection would apply the typed text to
      // another field.
      if (!editing(p)) next_unit_column(p);
      break;
    case keys::kEnter:
      enter_edit(p);
      break;
    case keys::kEsc:
      cancel_edit(p);
      break;
    case keys::kSpace:
      // Only at the first position does Space step the value; further in it is an ordinary blank
      // within the text.
      if (p.screens.edit_pos == 1) {
        step_value(p);
      } else {
        enter_character(p, code);
      }
      break;
    default:
      if (code != 0) enter_character(p, code);
      break;
  }
}

}  // namespace zeltra
