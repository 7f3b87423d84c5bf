#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/console_model.h"
#include "state/parity_index.h"
#include "state/unit.h"

namespace zeltra {

constexpr std::size_t kEditBufferSize = 41;
constexpr std::size_t kEditBaseSize = 10;

// The typed line holds 50 characters, the carriage return that sends it and the terminator.
constexpr std::size_t kTerminalLineSize = 52;
constexpr std::size_t kTerminalLineMax = kTerminalLineSize - 2;
constexpr int kMacroCount = 10;
// The terminal page's typing window: rows 3-23, columns 2-50 of the screen.
constexpr int kTypingLines = 21;
constexpr int kTypingCols = 49;
constexpr std::size_t kMacroSize = 20;  // 19 characters and the terminator

// Terminal mode and the key-definition page.
struct TerminalState {
  // The line being typed (terminal page) or the macro being edited (key page); always
  // terminated at terminal_ptr on the terminal page.
  char terminal_line[kTerminalLineSize] = {};
  std::size_t terminal_ptr = 0;
  char key_macros[kMacroCount][kMacroSize] = {};  // slot 0 for Alt-0

  bool baud_select_open = false;
  bool parity_select_open = false;
  // The entry under each list's mark while it is open (a user_br or user_ps value).
  int baud_choice = 0;
  ParityIndex parity_choice = ParityIndex::Even7;
  // Where typed characters and replies go in the typing window (window-relative).
  int typing_row = 1;
  int typing_col = 4;
  // The typing window as the operator left it, shown again on the way back to the page.
  std::array<Cell, kTypingLines * kTypingCols> kept_typing{};
  bool typing_kept = false;

  int key_row = 5;  // key page: window row of the selected macro, 5 to 14 (slot = row - 5)
};

// A macro's text, never past its NUL or its 19 characters.
inline std::string_view macro_text(const TerminalState& t, int slot) {
  const char* m = t.key_macros[slot];
  return {m, strnlen(m, kMacroSize - 1)};
}

// What a question on row 28 waits for a Y to do (a hazardous command, asked before it goes).
enum class Question : uint8_t {
  None,
  SendEdit,       // the edit's setting (Enter on an edit that moves traffic or stops a carrier)
  ClearFaultLog,  // F9
  ClearMacros,    // Alt-C
};

// Operator commands: the last key, the edit copies and the edit state.
struct CommandState {
  uint8_t last_key[2] = {0, 0};  // code and terminator

  char edit_buffer[kEditBufferSize] = {};
  std::size_t edit_ptr = 0;  // index into edit_buffer
  char edit_base[kEditBaseSize] = {};
  char saved_field_text[kEditBaseSize] = {};
  uint8_t field_edit_active = 0;
  PerUnit<uint8_t> edit_hold;
  uint8_t send_handled = 0;
  std::optional<Unit> failed_notice_unit;  // the unit whose "Acquire Comm?" field shows "FAILED"

  // The safe edit: when the open edit last had a key (monotonic; it is abandoned after 30 s
  // without one), and whether row 28 shows it.
  int64_t edit_key_us = 0;
  bool edit_shown = false;
  Question question = Question::None;

  TerminalState terminal;
};

}  // namespace zeltra
