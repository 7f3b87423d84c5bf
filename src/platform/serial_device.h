#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/serial.h"

namespace zeltra {

// What a serial service needs of the line it runs over: open and configure it, move bytes,
// and say when it can be waited on. The queues, the receive discard, the transmit hold, the
// notifications and the timers are the service's own (QueuedSerial), written once for
// every device.
class SerialDevice {
 public:
  virtual ~SerialDevice() = default;

  // Opens COM1..COM4 (index 0..3, already checked) with these line settings: 0, or a status
  // code with the reason, for a plain-text message, in `failure_text`.
  virtual int open(int com_index, const LineSettings& settings, std::string& failure_text) = 0;
  virtual void close() = 0;
  // 0, or kBadRate for settings the line cannot make (the old ones then stay).
  virtual int configure(const LineSettings& settings) = 0;
  virtual void set_rts(bool raised) = 0;

  // Up to n bytes that have arrived; 0 when there are none.
  virtual std::size_t read(uint8_t* buffer, std::size_t n) = 0;
  // Takes as many of the n bytes as it can send now, from the first on.
  virtual std::size_t write(const uint8_t* data, std::size_t n) = 0;
  // Throws away what has arrived and not been read yet.
  virtual void discard_input() = 0;
  // True when every byte taken has left the line.
  virtual bool drained() = 0;
  // False while an open device has gone away (it holds nothing and takes nothing then).
  virtual bool connected() const = 0;
  // Told when an open device goes away and when it is opened again (none by default: a
  // device that cannot go away).
  virtual void install_port_notification(SerialPort::PortNotify notify) { (void)notify; }
  // True when the driver hands received bytes on at once (a USB adapter's latency timer
  // bypassed), false when it may hold them as its driver likes.
  virtual bool low_latency() const { return false; }
  // The device as it was configured for the open port (a path); empty when none is open.
  virtual std::string path() const = 0;

  // The descriptor to wait on for input (-1 when none).
  virtual int fd() const = 0;
  // When the device can take the next byte of a full transmit queue (INT64_MAX: never, as
  // nothing is on its way out).
  virtual int64_t output_room_us(int64_t now_us) const = 0;
  // The platform's wait came back at once although the service itself must wait: sleep on
  // the device (up to the deadline) rather than spin, for input or for room to write.
  virtual void wait_briefly(int64_t now_us, int64_t deadline_us, bool for_output) = 0;

  // A device with a time line of its own (the virtual line) runs its events in time order
  // with the service's timer ticks: the time of its next event, and running everything up
  // to t_us. A real device has none.
  virtual int64_t next_event_us() const { return INT64_MAX; }
  virtual void advance(int64_t /*t_us*/) {}
  // When the device must be run although nothing arrives on its descriptor (a lost device's
  // next reopen), INT64_MAX for never; the service runs it from advance().
  virtual int64_t wake_us() const { return INT64_MAX; }
};

}  // namespace zeltra
