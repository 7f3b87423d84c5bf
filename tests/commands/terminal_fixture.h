#pragma once
// The terminal and key-definition pages on the virtual platform with nothing on the line:
// keys in, frames written, screen cells and state out.
#include <gtest/gtest.h>

#include <string_view>

#include "commands/dispatcher.h"
#include "platform/keys.h"
#include "terminal_page_fixture.h"

namespace zeltra::test {

// The terminal page reached with F4 from the status page, and keys typed on it.
struct TerminalFixture : TerminalPageFixture {
  explicit TerminalFixture(int user_br = 0, int user_ps = 0) : TerminalPageFixture(user_br, user_ps) {
    p.screens.current_screen = Screen::Status;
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
};

}  // namespace zeltra::test
