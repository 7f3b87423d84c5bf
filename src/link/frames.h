#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/serial.h"
#include "state/program.h"

namespace zeltra {

// Replace tx_buffer with "<", the chosen address text and "/".
void begin_switch_frame(Program& p);
void begin_unit_a_frame(Program& p);
void begin_unit_b_frame(Program& p);
// The begin operation of the unit.
void begin_frame(Program& p, Unit unit);
// Starts a frame "<" address "/" to the given address text. Every frame starts here, so its
// mark of an address that reaches no unit is its own, never one left by a frame before.
void begin_frame_to(Program& p, std::string_view address);

// Appends text to the frame in tx_buffer; what does not fit is dropped, the buffer stays
// NUL-terminated.
void append_frame_text(Program& p, std::string_view text);

// The reply countdown's notification: only raises reply_timed_out.
void reply_timeout_callback(Program& p, int timer);

// Sends the text in tx_buffer half-duplex and starts the reply countdown.
void transmit_frame(Program& p);
// The same transmit sequence with a reply time-out of `timeout_ticks`, leaving
// command_outstanding alone: for exchanges that wait for their own reply (acquisition).
void transmit_with_timeout(Program& p, int32_t timeout_ticks);

// Stops the reply countdown if one runs. A frame's countdown is started only after this:
// two running on the one count would end the next time-out at half its length.
void cancel_reply_countdown(Program& p);

// Reply time-out in timer ticks for the long/short choice and the PC's baud index.
int32_t reply_timeout_ticks(uint8_t long_reply_timeout, uint8_t user_br);

// How long a frame of `bytes` may take to leave the transmitter: twice its time on the line,
// and a tenth of a second for the driver.
int64_t drain_limit_us(const LineSettings& line, std::size_t bytes);

// A command without argument: frame for the unit, "mnemonic" (with its "_"), CR, time-out
// choice, transmission.
void send_command(Program& p, Unit unit, std::string_view mnemonic, bool long_timeout);

}  // namespace zeltra
