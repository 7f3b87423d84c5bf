#pragma once
#include <cstddef>
#include <cstdint>

namespace zeltra {

constexpr std::size_t kEditBufferSize = 41;
constexpr std::size_t kEditBaseSize = 10;

// Operator commands: the last key, the edit copies and the edit state.
struct CommandState {
  uint8_t last_key[2] = {0, 0};  // code and terminator

  char edit_buffer[kEditBufferSize] = {};
  std::size_t edit_ptr = 0;  // index into edit_buffer
  char edit_base[kEditBaseSize] = {};
  char saved_field_text[kEditBaseSize] = {};
  uint8_t field_edit_active = 0;
  uint8_t edit_hold[3] = {0, 0, 0};
  uint8_t send_handled = 0;
  int8_t failed_notice_unit = -1;  // the unit whose "Acquire Comm?" field shows "FAILED"
};

}  // namespace zeltra
