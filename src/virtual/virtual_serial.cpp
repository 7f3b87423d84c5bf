/*
 * The base class owns the VirtualLine made here; line() relies on that type.
 */
#include "virtual/virtual_serial.h"

#include <utility>

namespace zeltra {

VirtualSerial::VirtualSerial(std::function<int64_t()> now, std::function<void(int64_t)> idle)
    : QueuedSerial(std::make_unique<VirtualLine>(), std::move(now), std::move(idle), 0) {}

}  // namespace zeltra
