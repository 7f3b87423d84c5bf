#pragma once
// The terminal and key-definition pages on the virtual platform with nothing on the line:
// keys in, frames written, screen cells and state out.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "commands/dispatcher.h"
#include "link/reception.h"
#include "state/program.h"
#include "platform/keys.h"
#include "virtual/virtual_platform.h"
#include "support/temp_dir.h"

namespace zeltra::test {

inline std::string file_text(const char* name) {
  std::ifstream f(name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct TerminalFixture {
  explicit TerminalFixture(int user_br = 0, int user_ps = 0) {
    Config& c = p.core.config;
    c.redundant_flag = 1;
    c.user_addr = 1;
    c.user_br = static_cast<uint8_t>(user_br);
    c.baud_text = std::to_string(std::array{9600, 4800, 2400, 1200, 600, 300, 19200}[user_br]);
    c.user_ps = static_cast<uint8_t>(user_ps);
    p.core.colours.text_colour = 15;
    p.core.colours.frame_colour = 9;
    vp.serial().open(0);
    set_line_parameters(p);
    for (auto& m : p.commands.terminal.key_macros) std::strcpy(m, "none");
    p.screens.current_screen = 1;
    run("{F4}");
  }

  // A key script: characters as typed, "\r" Enter, "\b" Backspace, and in braces an
  // extended key ({B} Alt-B, {P} Alt-P, {K} Alt-K, {S} Alt-S, {C} Alt-C, {X} Alt-X, {U} Up,
  // {D} Down, {L} Left, {R} Right, {0}-{9} Alt-digit, {F1}-{F7}) or {A}: the outstanding
  // frame has been answered.
  void run(std::string_view script) {
    for (std::size_t i = 0; i < script.size(); ++i) {
      if (script[i] != '{') {
        vp.type_at(vp.elapsed_us(), script.substr(i, 1));
        dispatch_key(p);
        continue;
      }
      const std::size_t end = script.find('}', i);
      const std::string_view k = script.substr(i + 1, end - i - 1);
      i = end;
      if (k == "A") {
        p.link.command_outstanding = 0;
        continue;
      }
      vp.key_at(vp.elapsed_us(), scan_of(k));
      dispatch_key(p);
    }
  }

  static int scan_of(std::string_view k) {
    if (k.size() == 1 && k[0] >= '0' && k[0] <= '9') return keys::alt_digit(k[0] - '0');
    if (k.size() == 2 && k[0] == 'F') return keys::kF1 + (k[1] - '1');
    switch (k[0]) {
      case 'B': return keys::kAltB;
      case 'P': return keys::kAltP;
      case 'K': return keys::kAltK;
      case 'S': return keys::kAltS;
      case 'C': return keys::kAltC;
      case 'X': return keys::kAltX;
      case 'U': return keys::kUp;
      case 'D': return keys::kDown;
      case 'L': return keys::kLeft;
      case 'R': return keys::kRight;
      default: return keys::kUnknown;
    }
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

}  // namespace zeltra::test
