#pragma once
#include <cstdint>

#include "platform/serial.h"

namespace zeltra {

// A byte on the virtual serial line, with the line settings of the end that sent it and,
// from the PC, whether its RTS was up when the byte started (a half-duplex line driver
// sends only then).
struct LineByte {
  uint8_t byte = 0;
  LineSettings settings;
  bool rts = false;
};

// Whatever sits at the far end of the virtual serial line (the equipment model). Times are
// microseconds of the virtual monotonic clock.
class SerialPeer {
 public:
  virtual ~SerialPeer() = default;
  // A byte from the PC has completely arrived at time t_us.
  virtual void byte_from_pc(const LineByte& b, int64_t t_us) = 0;
  // When the peer starts sending its next byte (INT64_MAX when it has nothing to send).
  virtual int64_t next_send_us() const = 0;
  // Takes the byte whose sending starts at or before now_us; false when none is due.
  // The virtual line delivers it to the PC 11 bit times (at the byte's own baud rate) later.
  virtual bool take_byte(int64_t now_us, LineByte& out) = 0;
};

}  // namespace zeltra
