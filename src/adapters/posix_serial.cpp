#include "adapters/posix_serial.h"

#include <memory>
#include <utility>

#include "adapters/posix_serial_port.h"

namespace zeltra {

std::unique_ptr<SerialService> make_posix_serial(std::function<void(int64_t deadline_us)> idle) {
  return std::make_unique<PosixSerial>(std::move(idle));
}

}  // namespace zeltra
