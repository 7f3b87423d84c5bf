#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "state/program.h"

namespace zeltra {

// One probe of the search: an address at a baud index (0 9600 ... 5 300, 6 19200).
struct ProbePoint {
  int address;
  int b;
  bool operator==(const ProbePoint&) const = default;
};

// The addresses the equipment can have.
constexpr int kFirstProbeAddress = 1;
constexpr int kLastProbeAddress = 255;

// The whole search in order: blocks of nine addresses (1-9, 10-18, ... 253-255), each block
// at 19200, 9600, 4800, 2400, 1200, 600 and 300 baud, the nine addresses at each rate.
const std::vector<ProbePoint>& probe_order();

// Baud rate of index b, and the texts of the unit's baud field ("600 ") and of baud_text
// ("600").
long probe_rate(int b);
const char* probe_field_text(int b);

// Probe reply time-out in timer ticks at baud index b.
int32_t probe_timeout_ticks(int b);

// The parity an answered probe's reply says the unit runs.
// A reply without "?" was understood at the probe's even parity. A parity hint ("?" and a
// blank) tells odd by a character after the blank and none by a second blank. Any other
// "?" reply (an error code such as "?1 UNKNOWN COMMAND") was also understood at even parity.
ParityIndex parity_of_reply(std::string_view reply);

// The "Acquire Comm? = " field of a unit, where "WORKING" blinks.
struct AcquireSpot {
  int row;
  int col;
};
AcquireSpot acquire_spot(Program& p, Unit unit);

// One step of the half-second clock; on a new tick "WORKING" (odd tick) or seven blanks
// (even tick) at the spot, the text position left on it.
void blink_working(Program& p, AcquireSpot spot);

// Empties the reply buffer and clears reply_complete.
void empty_reply(Program& p);
// Leaves reception clean: reply buffer empty, reply_complete, reply_timed_out and
// rx_data_flag clear, no reply countdown running and no command outstanding.
void clear_reception(Program& p);

// Puts "<", the address text, "/", the command and a carriage return in tx_buffer.
void build_probe_frame(Program& p, std::string_view address, std::string_view command);

// How an exchange's wait may end early.
enum class KeyRule {
  AfterReply,  // a waiting key is only looked at after the reply or its time-out
  EndsWait,    // a waiting key ends the wait at once
};

// Sends the frame in tx_buffer with a reply time-out of `timeout_ticks` (not counted as an
// outstanding command), then collects the reply, blinking at the spot and idling between
// events, until the answer is complete, the time-out runs out, or (EndsWait) a key waits.
// The answer is a reply that echoes the frame's address and mnemonic (">1/PS_"); anything
// else that ends in "]" (the tail of an older reply) is dropped and the wait goes on. The
// reply timer is cancelled. True when the answer came; it then starts the reply buffer.
bool run_exchange(Program& p, AcquireSpot spot, int32_t timeout_ticks, KeyRule keys);

}  // namespace zeltra
