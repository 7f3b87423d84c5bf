#pragma once
#include <string>
#include <string_view>

#include "sim/equipment.h"

namespace zeltra::sim::testing {

inline LineSettings line(long baud, Parity p) {
  return PortSettings{baud, p}.line();
}

// Sends `frame` byte by byte; the reply's bytes, or "" when there is none.
inline std::string frame_reply(Equipment& eq, std::string_view frame,
                            const LineSettings& at = line(9600, Parity::Even),
                            LineSettings* reply_settings = nullptr) {
  std::string out;
  for (char c : frame) {
    Reply r;
    if (eq.receive(static_cast<uint8_t>(c), at, r)) {
      out += r.bytes;
      if (reply_settings) *reply_settings = r.settings;
    }
  }
  return out;
}

}  // namespace zeltra::sim::testing
