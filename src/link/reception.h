#pragma once
#include <cstdint>
#include <string_view>

#include "state/program.h"

namespace zeltra {

// Reception on the PC's port: the receive notification, the reply buffer's filling and the
// port's line parameters.

// Stores one received byte behind the reply so far, always terminated; "]" completes the
// reply. Never writes past reply_buffer.
void store_received_byte(CoreState& c, uint8_t byte);

// The reply so far, never past its NUL or the buffer's end.
std::string_view reply_text(const Program& p);

// Drops what the reply buffer holds; the next byte starts a new reply.
void empty_reply_buffer(CoreState& c);

// Reads every byte the port has received into the reply buffer (store_received_byte).
// True when there was any.
bool drain_received_bytes(Program& p);

// The receive notification: only raises its flag.
int receive_callback(Program& p, int port, uint8_t byte);

// Installs receive_callback as the port's receive notification.
void install_receive_callback(Program& p);

// Sets the port's line parameters from baud_text and user_ps and installs receive_callback
// again right after.
void set_line_parameters(Program& p);

}  // namespace zeltra
