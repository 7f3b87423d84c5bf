/*
 * Puts a queued serial service on top of a tty device, with polling the device as the fallback
 * wait.
 */
#include "adapters/posix_serial.h"

#include <poll.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "adapters/posix_serial_port.h"
#include "platform/clock.h"
#include "platform/queued_serial.h"

namespace zeltra {

std::unique_ptr<SerialService> make_posix_serial(std::function<void(int64_t deadline_us)> idle) {
  auto device = std::make_unique<PosixSerialDevice>();
  if (!idle) {
    // Without a platform wait: sleep on the device up to the deadline.
    idle = [d = device.get()](int64_t deadline) {
      // Rounds up: 1 us left waits 1 ms, where 0 would spin; a past deadline gives 0.
      const int64_t ms = std::clamp<int64_t>((deadline - monotonic_us() + 999) / 1000, 0, 100);
      pollfd p{d->fd(), POLLIN, 0};
      ::poll(&p, d->fd() >= 0 ? 1 : 0, static_cast<int>(ms));
    };
  }
  // The move keeps the device's address, so the fallback's raw pointer still fits.
  return std::make_unique<QueuedSerial>(std::move(device), [] { return monotonic_us(); },
                                        std::move(idle), monotonic_us());
}

}  // namespace zeltra
