#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/serial.h"

namespace zeltra {

// What the serial service tells whoever watches its traffic (the traffic log), at the bytes
// and at the port's events, in the order they happen. Every call does nothing unless
// overridden, so a tap writes only what it looks at. A tap only watches: it changes nothing
// the service does.
class SerialTap {
 public:
  virtual ~SerialTap() = default;

  // The program asked for COM port `com_index` (0-3, or a number outside them); `status` is
  // what open() answered and `settings` the line it opened with.
  virtual void opened(int com_index, int status, const LineSettings& settings, bool low_latency) {
    (void)com_index, (void)status, (void)settings, (void)low_latency;
  }
  // An open port was closed.
  virtual void closed() {}
  // The line was set: `settings` as it is now (the old ones when `status` is not 0),
  // `changed` when they differ from those before.
  virtual void line_set(const LineSettings& settings, int status, bool changed) {
    (void)settings, (void)status, (void)changed;
  }
  // The program wrote these bytes (before they are queued).
  virtual void written(const uint8_t* data, std::size_t length) { (void)data, (void)length; }
  // A byte arrived, before the receive notification sees it and whether or not it is kept.
  virtual void received(uint8_t byte) { (void)byte; }
  // The open port's device went away, with the system's reason.
  virtual void lost(const std::string& reason) { (void)reason; }
  // It was opened again, with these line settings.
  virtual void reopened(const LineSettings& settings) { (void)settings; }
};

}  // namespace zeltra
