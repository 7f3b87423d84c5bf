#include "commands/terminal.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "commands/refusal.h"
#include "link/frames.h"
#include "platform/keys.h"
#include "screens/terminal_page.h"
#include "state/command_codes.h"
#include "state/edit_copies.h"
#include "state/line_texts.h"

namespace zeltra {

namespace {

TerminalState& term(Program& p) { return p.commands.terminal; }

void end_line_at_ptr(TerminalState& t) { t.terminal_line[t.terminal_ptr] = '\0'; }

// Replaces the line with `text`, cut to the line's capacity.
void set_line(TerminalState& t, std::string_view text) {
  const std::size_t n = text.size() < kTerminalLineMax ? text.size() : kTerminalLineMax;
  std::memcpy(t.terminal_line, text.data(), n);
  t.terminal_ptr = n;
  end_line_at_ptr(t);
}

std::string_view line_text(const TerminalState& t) { return {t.terminal_line, t.terminal_ptr}; }

// The baud list runs 19200, 9600, ..., 300 down the screen: user_br 6, 0, 1, ..., 5.
int baud_list_position(int user_br) { return user_br == 6 ? 0 : user_br + 1; }
int baud_at_list_position(int pos) { return pos == 0 ? 6 : pos - 1; }

int macro_slot(int scan_code) {
  if (scan_code == keys::kAlt0) return 0;
  if (scan_code >= keys::kAlt1 && scan_code < keys::kAlt1 + 9) return scan_code - keys::kAlt1 + 1;
  return -1;
}

// The list's mark starts on the setting in force (the caller has put it on `choice`).
void open_list(Program& p, bool& open, void (*refresh_marks)(Program&)) {
  open = true;
  p.commands.field_edit_active = 1;
  refresh_marks(p);
  place_terminal_cursor(p);
}

// Enter (or a macro's ^M) while the last frame still waits for its reply: nothing is sent,
// the line or the list's choice stays, and row 28 says why.
void refuse_while_waiting(Program& p) { refuse_key(p, kWaitingRefusal); }

void send_list_choice(Program& p, bool baud) {
  TerminalState& t = term(p);
  // The choice is kept while another command is still outstanding: the list stays open.
  if (p.link.command_outstanding) return refuse_while_waiting(p);
  char line[kTerminalLineSize];
  std::snprintf(line, sizeof line, "<%d/%s%s", p.core.config.user_addr, baud ? "BR_" : "PS_",
                baud ? baud_text_of(t.baud_choice) : parity_text_of(t.parity_choice));
  (baud ? t.baud_select_open : t.parity_select_open) = false;
  end_field_edit(p);  // the page keys stay held while the other list is open
  set_line(t, line);
  terminal_write(p, line);
  send_terminal_line(p);
}

}  // namespace

void clear_terminal_line(Program& p) {
  term(p).terminal_ptr = 0;
  end_line_at_ptr(term(p));
}

void terminal_enter_character(Program& p, int code) {
  TerminalState& t = term(p);
  if (t.terminal_ptr >= kTerminalLineMax) return;
  const char ch = static_cast<char>(code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code);
  t.terminal_line[t.terminal_ptr++] = ch;
  end_line_at_ptr(t);
  terminal_write(p, std::string_view(&ch, 1));
}

void terminal_erase(Program& p) {
  TerminalState& t = term(p);
  if (t.terminal_ptr == 0) return;
  --t.terminal_ptr;
  end_line_at_ptr(t);
  terminal_erase_back(p);
}

void terminal_enter(Program& p) {
  const TerminalState& t = term(p);
  if (t.baud_select_open) {
    send_list_choice(p, true);
  } else if (t.parity_select_open) {
    send_list_choice(p, false);
  } else if (!send_terminal_line(p)) {
    refuse_while_waiting(p);
  }
}

void open_baud_list(Program& p) {
  TerminalState& t = term(p);
  const int br = p.core.config.user_br;
  t.baud_choice = br >= 0 && br < 7 ? br : 0;  // the first rate for one outside the list
  open_list(p, t.baud_select_open, refresh_baud_marks);
}

void open_parity_list(Program& p) {
  TerminalState& t = term(p);
  t.parity_choice = p.core.config.user_ps;
  open_list(p, t.parity_select_open, refresh_parity_marks);
}

void close_terminal_lists(Program& p) {
  TerminalState& t = term(p);
  if (!t.baud_select_open && !t.parity_select_open) return;
  t.baud_select_open = false;
  t.parity_select_open = false;
  end_field_edit(p);
  refresh_baud_marks(p);
  refresh_parity_marks(p);
  place_terminal_cursor(p);
}

void move_list_mark(Program& p, int direction) {
  TerminalState& t = term(p);
  if (t.baud_select_open) {
    const int pos = (baud_list_position(t.baud_choice) + direction + 7) % 7;
    t.baud_choice = baud_at_list_position(pos);
    refresh_baud_marks(p);
  } else if (t.parity_select_open) {
    t.parity_choice = cycled_parity(t.parity_choice, direction);
    refresh_parity_marks(p);
  } else {
    return;
  }
  place_terminal_cursor(p);
}

void play_macro(Program& p, int scan_code) {
  const int slot = macro_slot(scan_code);
  if (slot < 0) return;
  TerminalState& t = term(p);
  std::string_view text = macro_text(t, slot);
  if (text.empty() || text.find("none") != std::string_view::npos) return;
  const std::size_t send_mark = text.find("^M");
  const bool send = send_mark != std::string_view::npos;
  if (send) text = text.substr(0, send_mark);
  set_line(t, text);
  terminal_write(p, text);
  if (send && !send_terminal_line(p)) refuse_while_waiting(p);
}

bool send_terminal_line(Program& p) {
  if (p.link.command_outstanding) return false;
  TerminalState& t = term(p);
  p.link.reply_screen = p.screens.current_screen;
  p.link.last_command_code = kTerminalFrameCode;
  // The typed line goes out exactly as typed, whatever address it names.
  p.link.frame_unaddressable = false;
  p.link.tx_buffer[0] = '\0';
  append_frame_text(p, line_text(t));
  append_frame_text(p, "\r");
  // The line is gone once sent: Enter on an empty line sends a carriage return alone.
  clear_terminal_line(p);
  terminal_new_line(p);
  const uint8_t br = p.core.config.user_br;
  p.link.command_outstanding = 1;
  transmit_with_timeout(p, br == 4 || br == 5 ? 91 : 73);
  return true;
}

}  // namespace zeltra
