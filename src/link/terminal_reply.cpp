#include "link/terminal_reply.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "link/port_settings.h"
#include "link/reception.h"
#include "screens/terminal_page.h"
#include "state/line_texts.h"

namespace zeltra {

namespace {

enum class Setting { None, Baud, Parity };

// A reply on the terminal page always starts its frame with '>'.
void force_start_mark(Program& p) {
  if (p.core.reply_buffer[0] != '\0' && reply_text(p).find('>') == std::string_view::npos) {
    p.core.reply_buffer[0] = '>';
  }
}

// The echo ">" address "/" mnemonic "_" and the value up to the first CR. A reply that does
// not have this form names no setting.
struct Echo {
  std::string_view address, mnemonic, value;
};

bool parse_echo(std::string_view r, Echo& e) {
  const std::size_t start = r.find('>');
  if (start == std::string_view::npos) return false;
  r = r.substr(start + 1);
  const std::size_t slash = r.find('/');
  if (slash == std::string_view::npos) return false;
  e.address = r.substr(0, slash);
  r = r.substr(slash + 1);
  const std::size_t underscore = r.find('_');
  if (underscore == std::string_view::npos) return false;
  e.mnemonic = r.substr(0, underscore);
  e.value = r.substr(underscore + 1);
  e.value = e.value.substr(0, e.value.find('\r'));
  return true;
}

// Moves the PC's port when the reply confirms a new rate or parity of the unit it talks to.
// Returns which list the reply concerns (its marks are redrawn whatever came of it).
Setting follow(Program& p) {
  Echo e;
  if (!parse_echo(reply_text(p), e)) return Setting::None;
  const Setting s = e.mnemonic == "BR" ? Setting::Baud
                    : e.mnemonic == "PS" ? Setting::Parity
                                         : Setting::None;
  if (s == Setting::None) return s;
  Config& c = p.core.config;
  // A transceiver behind the switch unit keeps its own rate: only the PC's partner counts.
  // An error reply confirms nothing.
  if (e.address != std::to_string(c.user_addr) || reply_text(p).find('?') != std::string_view::npos) {
    return s;
  }
  if (s == Setting::Baud) {
    const int br = baud_index_of(e.value);
    if (br >= 0 && br != c.user_br) {
      apply_port_settings(p, {c.user_addr, static_cast<uint8_t>(br), c.user_ps});
    }
  } else {
    // The exact word: anything else is garbled.
    const std::optional<ParityIndex> ps = parity_index_of(e.value);
    if (ps && *ps != c.user_ps) apply_port_settings(p, {c.user_addr, c.user_br, *ps});
  }
  return s;
}

// What the operator has typed since the frame went out.
std::string_view typed_line(const Program& p) {
  const TerminalState& t = p.commands.terminal;
  return {t.terminal_line, std::min(t.terminal_ptr, kTerminalLineMax)};
}

}  // namespace

void dispatch_terminal_reply(Program& p) {
  force_start_mark(p);
  switch (follow(p)) {
    case Setting::Baud: refresh_baud_marks(p); break;
    case Setting::Parity: refresh_parity_marks(p); break;
    case Setting::None: break;
  }
  terminal_write_answer(p, reply_text(p), typed_line(p));
  empty_reply_buffer(p.core);
}

void follow_terminal_reply(Program& p) {
  force_start_mark(p);
  follow(p);
}

void terminal_reply_timed_out(Program& p) {
  refresh_baud_marks(p);
  refresh_parity_marks(p);
  terminal_write_answer(p, "(no reply)", typed_line(p));
}

}  // namespace zeltra
