#pragma once
// The terminal page on the virtual platform with nothing on the line: the page drawn, the
// port set to the configuration; frames written, screen cells and state out.
#include <cstring>
#include <string>
#include <string_view>

#include "link/reception.h"
#include "link/replies.h"
#include "screens/colours.h"
#include "screens/terminal_page.h"
#include "state/program.h"
#include "support/parity_names.h"
#include "support/temp_dir.h"
#include "virtual/virtual_platform.h"

namespace zeltra::test {

struct TerminalPageFixture {
  explicit TerminalPageFixture(int user_br = 0, int user_ps = 0) {
    Config& c = p.core.config;
    c.redundant_flag = 1;
    c.user_addr = 1;
    c.user_br = static_cast<uint8_t>(user_br);
    c.baud_text = std::to_string(std::array{9600, 4800, 2400, 1200, 600, 300, 19200}[user_br]);
    c.user_ps = parity_no(user_ps);
    p.core.colours = kStandardColours;
    vp.serial().open(0);
    set_line_parameters(p);
    for (auto& m : p.commands.terminal.key_macros) std::strcpy(m, "none");
    p.screens.current_screen = Screen::Status;
    vp.console().clear_screen();
    build_terminal_screen(p);
  }

  // What the PC wrote since the last call.
  std::string sent() {
    const std::string& all = vp.bytes_written();
    std::string s = all.substr(seen_);
    seen_ = all.size();
    return s;
  }

  std::string text(int row, int col, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
      const Cell& c = vp.console().cell(row, col + static_cast<int>(i));
      s += c.text ? static_cast<char>(c.ch) : ' ';
    }
    return s;
  }
  std::string line() const { return p.commands.terminal.terminal_line; }

  // The marked entries of the two lists: "19200".."300" and "EV"/"OD"/"NO", "" for none,
  // several joined by "+".
  std::string baud_marks() {
    static const char* names[] = {"19200", "9600", "4800", "2400", "1200", "600", "300"};
    std::string s;
    for (int i = 0; i < 7; ++i) {
      if (text(6 + i, 69, 1) != "X") continue;
      if (!s.empty()) s += '+';
      s += names[i];
    }
    return s;
  }
  std::string parity_marks() {
    static const char* names[] = {"EV", "OD", "NO"};
    std::string s;
    for (int i = 0; i < 3; ++i) {
      if (text(14 + i, 66, 1) != "X") continue;
      if (!s.empty()) s += '+';
      s += names[i];
    }
    return s;
  }

  TempDir dir;
  VirtualPlatform vp;
  Program p{vp};

 private:
  std::size_t seen_ = 0;
};

// A reply as it comes off the line: every byte stored, then handed to the dispatcher.
inline void receive_reply(Program& p, std::string_view reply) {
  for (const char c : reply) store_received_byte(p.core, static_cast<uint8_t>(c));
  dispatch_reply(p);
}

}  // namespace zeltra::test
