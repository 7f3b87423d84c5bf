#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/serial.h"

namespace zeltra {

// The serial service over a real tty (POSIX terminal control). `idle` is the platform's
// wait, used where the service itself must wait (a full transmit queue, wait_ticks).
std::unique_ptr<SerialService> make_posix_serial(std::function<void(int64_t deadline_us)> idle);

}  // namespace zeltra
