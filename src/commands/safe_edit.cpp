/*
 * Shows on the message line that a field edit is open, ends an edit left idle, and holds hazardous
 * commands back behind a Y/N question. ask_first records what is being asked in commands.question
 * and returns; a later key reaches answer_question, which carries the action out or drops it. The
 * idle time runs from edit_key_us, which follow_edit sets, so follow_edit has to run after each
 * key of an edit.
 */
#include "commands/safe_edit.h"

#include <string_view>

#include "commands/editing.h"
#include "commands/key_macros.h"
#include "platform/keys.h"
#include "screens/fault_page.h"
#include "screens/message_line.h"
#include "state/edit_copies.h"
#include "state/fields.h"

namespace zeltra {

namespace {

// Indexed by Unit, so the order must stay switch, A, B.
constexpr PerUnit<std::string_view> kUnitNames{{"SWU", "UNIT A", "UNIT B"}};

std::string_view trimmed(std::string_view t) {
  const std::size_t first = t.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return t.substr(first, t.find_last_not_of(' ') - first + 1);
}

// The marker is known by its first five characters, so follow_edit does not wipe some other
// message when an edit closes.
bool edit_message_shown(const Program& p) {
  return p.screens.message.text.rfind("EDIT ", 0) == 0;
}

std::string status_question(Unit unit, int entry, std::string_view value) {
  const std::string v(trimmed(value));
  if (unit == Unit::Switch) {
    switch (entry) {
      case 0: return "Uplink switch to " + v;
      case 1: return "Uplink switch mode to " + v;
      case 2: return "Downlink switch to " + v;
      case 3: return "Downlink switch mode to " + v;
      default: return {};
    }
  }
  const std::string on = " on " + std::string(kUnitNames[unit]);
  // Only switching the carrier off asks: "OFF " is trimmed to "OFF" and matches "OF", while "ON"
  // falls through to an empty text, which means no question.
  if (entry == 1 && v.rfind("OF", 0) == 0) return "RF OFF" + on;
  if (entry == 5) return "Pre-select " + v + on;
  return {};
}

std::string preselect_question(Program& p, Unit unit, int entry, std::string_view value) {
  if ((unit != Unit::A && unit != Unit::B) || entry % 6 != 0) return {};
  // Each pre-select takes six entries and its first one holds the command: entry 6 gives number 1,
  // shown to the operator as pre-select 2. Clearing one that is not programmed asks nothing.
  const int number = entry / 6;  // 0-based
  if (value.find('C') == std::string_view::npos ||
      !p.link.preselect_programmed[unit][static_cast<std::size_t>(number)])
    return {};
  return "Clear pre-select " + std::to_string(number + 1) + " of " + std::string(kUnitNames[unit]);
}

}  // namespace

bool field_edit_open(const Program& p) {
  return p.commands.field_edit_active != 0 && is_field_page(p.screens.current_screen);
}

void follow_edit(Program& p, bool key) {
  CommandState& c = p.commands;
  const bool open = field_edit_open(p);
  if (open && key) c.edit_key_us = p.platform.monotonic_us();
  // A newly opened edit starts its time-out even without a key reported; otherwise a time left
  // from an earlier edit could end it at once.
  if (open && !c.edit_shown) c.edit_key_us = p.platform.monotonic_us();
  // A refused key's notice stands in the marker's place until the next key, which ends it
  // and brings the marker back here.
  if (open && (!c.edit_shown || !message_shown(p))) {
    c.edit_shown = true;
    const std::string label(label_name(selected_field(p)));
    show_message(p, "EDIT " + label + ": Enter sends, Esc cancels", p.core.colours.select_colour,
                 MessageEnd::Cleared);
  } else if (!open && c.edit_shown) {
    c.edit_shown = false;
    if (edit_message_shown(p)) clear_message(p);
  }
}

bool abandon_idle_edit(Program& p) {
  // While a setting is on its way the edit is left alone, however old its last key is.
  if (!field_edit_open(p) || p.link.command_outstanding) return false;
  if (p.platform.monotonic_us() - p.commands.edit_key_us < kEditTimeoutUs) return false;
  // The question goes before the edit does, so a late Y cannot send an edit that has been
  // abandoned.
  if (p.commands.question != Question::None) {
    p.commands.question = Question::None;
    clear_message(p);
  }
  cancel_edit(p);
  follow_edit(p, false);
  return true;
}

int64_t edit_abandon_due_us(const Program& p) {
  // These conditions must match those of abandon_idle_edit. With the last key at 5,000,000 the
  // result is 35,000,000, the first moment at which that function acts.
  if (!field_edit_open(p) || p.link.command_outstanding) return INT64_MAX;
  return p.commands.edit_key_us + kEditTimeoutUs;
}

std::string edit_question(Program& p) {
  const ScreenState& s = p.screens;
  // Relies on merge_edit having run; before it, the edit text may hold just the few characters
  // typed.
  const std::string_view value = edit_text(p);
  switch (s.current_screen) {
    case Screen::Status: return status_question(s.sel_unit, s.sel_entry, value);
    case Screen::Preselect: return preselect_question(p, s.sel_unit, s.sel_entry, value);
    default: return {};
  }
}

bool ask_first(Program& p, Question what, const std::string& text) {
  // False leaves everything unchanged and the caller goes on; after true the caller must stop and
  // leave the rest to answer_question.
  if (text.empty() || !p.platform.confirm_hazardous()) return false;
  p.commands.question = what;
  show_message(p, text + "? Y/N", p.core.colours.alarm_colour, MessageEnd::Cleared);
  return true;
}

void answer_question(Program& p, int code) {
  // The second code is read here so that it is not taken for the next key. Negated, a scan code of
  // 89 becomes -89 and cannot equal 'Y'.
  if (code == keys::kExtended) code = -p.platform.read_key();  // an extended key never says yes
  const Question what = p.commands.question;
  // Question and message are cleared before the action runs, so a message the action shows is not
  // wiped afterwards.
  p.commands.question = Question::None;
  clear_message(p);
  const bool yes = code == 'Y' || code == 'y';
  switch (what) {
    case Question::SendEdit:
      if (yes) {
        send_merged_edit(p);
      } else {
        // The edit is still open at this point and has to be ended; the other two questions have
        // nothing to undo.
        cancel_edit(p);
      }
      break;
    case Question::ClearFaultLog:
      if (yes) clear_all_faults(p);
      break;
    case Question::ClearMacros:
      if (yes) clear_all_macros(p);
      break;
    case Question::None:
      break;
  }
}

bool key_meant_for_banner(Program& p) {
  int64_t& closed = p.screens.banner_timed_out_us;
  if (closed < 0) return false;
  // The time is kept, so further keys in the window are dropped as well. For a banner closed at
  // 10,000,000, a key at 11,400,000 is dropped and one at 11,500,000 acts and resets the time to
  // -1.
  if (p.platform.monotonic_us() - closed < kBannerKeyGraceUs) return true;
  closed = -1;
  return false;
}

}  // namespace zeltra
