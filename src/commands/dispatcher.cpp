/*
 * Routes each key the operator presses to the page it acts on. dispatch_key settles the cases that
 * come before any page, a key meant for the banner or the answer to an open question, then sends
 * the rest by current_screen, with two-part extended keys and plain characters going to separate
 * handlers. The extended handlers of the field, terminal and fault-log pages try page_key first,
 * so the page-changing keys behave alike there. Apart from the keys, fill_comm_texts carries the
 * port settings of the configuration into the units' comm/util fields.
 */
#include "commands/dispatcher.h"

#include <string>

#include "commands/acquire.h"
#include "commands/editing.h"
#include "commands/key_macros.h"
#include "commands/refusal.h"
#include "commands/safe_edit.h"
#include "commands/terminal.h"
#include "link/polls.h"
#include "platform/keys.h"
#include "screens/console.h"
#include "screens/fault_page.h"
#include "screens/key_page.h"
#include "screens/message_line.h"
#include "screens/pages.h"
#include "screens/selection.h"
#include "screens/terminal_page.h"
#include "state/command_codes.h"
#include "state/edit_copies.h"
#include "state/fields.h"
#include "state/outside_events.h"
#include "state/line_texts.h"

namespace zeltra {

namespace {

// Leaving the terminal page keeps its typing window for the way back.
void leave_page(Program& p) {
  if (p.screens.current_screen == Screen::Terminal) keep_typing_window(p);
}

void go_to_field_page(Program& p, Screen screen) {
  // Must run before current_screen changes below, because leave_page looks there for the page
  // being left.
  leave_page(p);
  con(p).clear_screen();
  p.screens.current_screen = screen;
  invalidate_page(p);
  if (screen == Screen::Status) {
    build_status_screen(p);
  } else if (screen == Screen::Preselect) {
    build_preselect_screen(p);
  } else {
    build_comm_screen(p);
  }
  // The edit copies now follow the field selected on the new page, so that the next Space steps
  // from its value.
  load_field(p);
  restart_poll_cycle(p);
}

void go_to_terminal_page(Program& p) {
  leave_page(p);
  con(p).clear_screen();
  build_terminal_screen(p);
  clear_terminal_line(p);
}

void go_to_key_page(Program& p) {
  leave_page(p);
  con(p).clear_screen();
  build_key_screen(p);
}

// A key that an open edit or terminal list holds back: true when it may act; otherwise row
// 28 says why it does nothing.
bool free_of_edit(Program& p) {
  if (!editing(p)) return true;
  refuse_key(p, kEditOpenRefusal);
  return false;
}

// F6, F8 and F9 where they have nothing to do. True when the key was one of them.
bool off_its_page(Program& p, int scan) {
  // For other keys this returns false and shows nothing, so handlers can call it from their
  // default branch and leave unknown keys silent.
  if (scan != keys::kF6 && scan != keys::kF8 && scan != keys::kF9) return false;
  refuse_key(p, kNotOnThisPage);
  return true;
}

// The page keys that screens 1 to 5 share. While an edit or a terminal list is open they
// are refused (on the fault-log page none can be open), except F7. True when handled.
bool page_key(Program& p, int scan) {
  // A refused key returns true as well, so that the caller's own switch does not handle it a
  // second time.
  switch (scan) {
    case keys::kF1:
      if (free_of_edit(p)) go_to_field_page(p, Screen::Status);
      return true;
    case keys::kF2:
      if (free_of_edit(p)) go_to_field_page(p, Screen::Preselect);
      return true;
    case keys::kF3:
      if (free_of_edit(p)) go_to_field_page(p, Screen::CommUtil);
      return true;
    case keys::kF4:
    case keys::kAltX:
      if (free_of_edit(p)) go_to_terminal_page(p);
      return true;
    case keys::kF5:
      if (free_of_edit(p)) {
        leave_page(p);
        show_fault_log_page(p);
      }
      return true;
    case keys::kF7:
      // No free_of_edit here: the program can be left in the middle of an edit. This sets a flag,
      // and the rest of the key's handling still runs.
      p.core.exit_requested = 1;
      return true;
    default:
      return false;
  }
}

void extended_on_field_page(Program& p, int scan) {
  if (page_key(p, scan)) return;
  switch (scan) {
    case keys::kF6:
      if (p.screens.current_screen != Screen::Status) {
        off_its_page(p, scan);
      } else if (free_of_edit(p)) {
        note_fault_marks_cleared(p);
        clear_fault_marks(p);
        p.link.fault_reread_request = 1;
        reread_everything(p);
      }
      break;
    case keys::kHome:
      if (free_of_edit(p)) select_first_field(p);
      break;
    case keys::kUp:
      if (free_of_edit(p)) {
        select_previous_field(p);
        // Needed after the selection moves; otherwise the edit copies would still hold the
        // previous field's value.
        load_field(p);
      }
      break;
    case keys::kDown:
      if (free_of_edit(p)) {
        select_next_field(p);
        load_field(p);
      }
      break;
    case keys::kLeft:
      // Left and Right skip free_of_edit, so unlike Up and Down they still act while an edit is
      // open.
      cursor_left(p);
      break;
    case keys::kRight:
      cursor_right(p);
      break;
    default:
      off_its_page(p, scan);
      break;
  }
}

void extended_on_terminal_page(Program& p, int scan) {
  if (page_key(p, scan)) return;
  const TerminalState& t = p.commands.terminal;
  switch (scan) {
    case keys::kUp:
      move_list_mark(p, -1);
      break;
    case keys::kDown:
      move_list_mark(p, +1);
      break;
    case keys::kAltB:
      open_baud_list(p);
      break;
    case keys::kAltP:
      open_parity_list(p);
      break;
    case keys::kAltK:
      // With a list open, Alt-K is dropped without the message that page_key gives for its refused
      // keys.
      if (!t.baud_select_open && !t.parity_select_open) go_to_key_page(p);
      break;
    default:
      if (!off_its_page(p, scan)) play_macro(p, scan);  // nothing for a key not Alt-0 to Alt-9
      break;
  }
}

void extended_on_fault_page(Program& p, int scan) {
  if (page_key(p, scan)) return;
  switch (scan) {
    case keys::kF8:
      clear_selected_fault(p);
      break;
    case keys::kF9:
      // When ask_first returns true nothing is cleared yet: while a question is open, dispatch_key
      // hands the next key to answer_question instead of this switch.
      if (!ask_first(p, Question::ClearFaultLog, "Clear ALL stored fault data")) clear_all_faults(p);
      break;
    // The newest fault counts as the top of the list, so Up, PgUp and Home go towards newer
    // entries and Down, PgDn and End towards older ones.
    case keys::kUp:
      select_newer_fault(p);
      break;
    case keys::kDown:
      select_older_fault(p);
      break;
    case keys::kPgDn:
      page_older_faults(p);
      break;
    case keys::kPgUp:
      page_newer_faults(p);
      break;
    case keys::kEnd:
      show_oldest_faults(p);
      break;
    case keys::kHome:
      show_newest_faults(p);
      break;
    default:
      off_its_page(p, scan);
      break;
  }
}

// F7 does nothing here: the way out is F4 or Alt-X.
void extended_on_key_page(Program& p, int scan) {
  // page_key is not tried on this page, so F1, F2, F3 and F5 fall through to the default branch
  // and do nothing either.
  switch (scan) {
    case keys::kF4:
    case keys::kAltX:
      if (!editing(p)) go_to_terminal_page(p);
      break;
    case keys::kUp:
      previous_macro_row(p);
      break;
    case keys::kDown:
      next_macro_row(p);
      break;
    case keys::kLeft:
      macro_position_left(p);
      break;
    case keys::kRight:
      macro_position_right(p);
      break;
    case keys::kAltS:
      save_key_macros(p);
      break;
    case keys::kAltC:
      if (!ask_first(p, Question::ClearMacros, "Clear ALL key definitions")) clear_all_macros(p);
      break;
    default:
      off_its_page(p, scan);
      break;
  }
}

void dispatch_extended(Program& p, int scan) {
  switch (p.screens.current_screen) {
    case Screen::Status:
    case Screen::Preselect:
    case Screen::CommUtil:
      extended_on_field_page(p, scan);
      break;
    case Screen::Terminal:
      extended_on_terminal_page(p, scan);
      break;
    case Screen::FaultLog:
      extended_on_fault_page(p, scan);
      break;
    case Screen::Keys:
      extended_on_key_page(p, scan);
      break;
    default:
      break;
  }
}

void character_on_terminal_page(Program& p, int code) {
  switch (code) {
    case keys::kBackspace: terminal_erase(p); break;
    case keys::kEnter: terminal_enter(p); break;
    case keys::kEsc: close_terminal_lists(p); break;
    // Caught here so that a Tab is not entered as a typed character.
    case keys::kTab: break;
    default: terminal_enter_character(p, code); break;
  }
}

void character_on_key_page(Program& p, int code) {
  switch (code) {
    case keys::kBackspace: macro_erase(p); break;
    case keys::kEnter: store_macro_line(p); break;
    case keys::kTab:
    case keys::kEsc: break;
    default: macro_enter_character(p, code); break;
  }
}

void dispatch_character(Program& p, int code) {
  const Screen screen = p.screens.current_screen;
  if (screen == Screen::Terminal) return character_on_terminal_page(p, code);
  if (screen == Screen::Keys) return character_on_key_page(p, code);
  if (!is_field_page(screen)) return;
  // Tab is held back during an edit; the other characters go on to edit_key, since they may belong
  // to that edit.
  if (code == keys::kTab && !free_of_edit(p)) return;
  edit_key(p, code);
}

// An address whose decimal text does not fit the field keeps the field's text.
void set_address(FieldDesc& f, long addr) {
  if (addr < 0) return;
  const std::string text = std::to_string(addr);
  // One place of the capacity is kept free: a capacity of 4 takes "255" but not "1000". Zero is
  // tested first because 0 - 1 turned into size_t would be huge and let any text pass.
  if (f.capacity == 0 || text.size() > static_cast<std::size_t>(f.capacity - 1)) return;
  set_field_text(f, text);
  // Marks the field as not yet drawn, so that a refresh writes the new text.
  f.shown = 0;
}

void set_text(FieldDesc& f, const char* text) {
  if (text == nullptr) return;
  set_field_text(f, text);
  f.shown = 0;
}


// A typed frame still waits for its reply while the operator leaves the terminal page: no
// key of the new page may start a command before that reply or its time-out (a setting sent
// now would take the reply for its confirmation). The keys wait, as they do behind a poll.
void hold_keys_behind_terminal_frame(Program& p, Screen screen_before) {
  const Screen screen = p.screens.current_screen;
  // The key page is exempt because its own keys lead nowhere but back to the terminal page.
  if (screen_before != Screen::Terminal || screen == Screen::Terminal || screen == Screen::Keys) return;
  if (p.link.command_outstanding && p.link.last_command_code == kTerminalFrameCode) {
    p.link.key_lock = 1;
  }
}

}  // namespace

void dispatch_key(Program& p) {
  // Taken before any handler runs, since the key may change current_screen.
  const Screen screen_before = p.screens.current_screen;
  if (key_meant_for_banner(p)) {
    // An extended key is two reads. Its second part is dropped too, or the next call would take
    // the scan code for a typed character.
    if (p.platform.read_key() == keys::kExtended) p.platform.read_key();
    return;
  }
  message_key_arrived(p);
  clear_acquire_notice(p);
  int code = p.platform.read_key();
  if (p.commands.question != Question::None) {
    answer_question(p, code);
    follow_edit(p, true);
    return;
  }
  p.commands.last_key[0] = static_cast<uint8_t>(code);
  if (code == keys::kExtended) {
    code = p.platform.read_key();
    // Replaces the prefix stored above, so last_key ends up holding the scan code of an extended
    // key.
    p.commands.last_key[0] = static_cast<uint8_t>(code);
    dispatch_extended(p, code);
  } else {
    dispatch_character(p, code);
  }
  follow_edit(p, true);
  hold_keys_behind_terminal_frame(p, screen_before);
}

void fill_comm_texts(Program& p) {
  const Config& cfg = p.core.config;
  const char* parity = parity_text_of(cfg.user_ps);
  if (redundant(p)) {
    set_address(comm_field(p, Unit::Switch, 0), cfg.user_addr);
    // Unit B lies two above the switch unit, so 253 is the highest base that keeps it within 255:
    // 253 gives 254 and 255. From 254 on, both transceiver fields keep their text.
    if (cfg.user_addr <= 253) {
      set_address(comm_field(p, Unit::A, 0), cfg.user_addr + 1L);
      set_address(comm_field(p, Unit::B, 0), cfg.user_addr + 2L);
    }
    for (Unit u : kUnits) {
      set_text(comm_field(p, u, 1), cfg.baud_text.c_str());
      set_text(comm_field(p, u, 2), parity);
    }
  } else {
    set_address(comm_field(p, Unit::A, 0), cfg.user_addr);
    set_text(comm_field(p, Unit::A, 1), cfg.baud_text.c_str());
    set_text(comm_field(p, Unit::A, 2), parity);
  }
}

}  // namespace zeltra
