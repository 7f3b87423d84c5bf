#pragma once
#include <algorithm>
#include <climits>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/serial_peer.h"
#include "virtual/virtual_serial.h"

namespace zeltra::testing_peers {

// Records what reaches it and sends what it is told, at the times it is told.
class ScriptedPeer : public SerialPeer {
 public:
  struct Arrival {
    LineByte b;
    int64_t t_us;
  };
  struct Send {
    int64_t t_us;
    LineByte b;
  };

  void byte_from_pc(const LineByte& b, int64_t t_us) override {
    arrivals.push_back({b, t_us});
    if (echo) sends.push_back({t_us, b});
  }
  int64_t next_send_us() const override {
    return sends.empty() ? INT64_MAX : std::max(sends.front().t_us, line_free_us);
  }
  bool take_byte(int64_t now_us, LineByte& out) override {
    if (sends.empty() || next_send_us() > now_us) return false;
    out = sends.front().b;
    // The peer's own line is busy while its byte goes out.
    line_free_us = next_send_us() + VirtualSerial::byte_time_us(out.settings.baud);
    sends.pop_front();
    return true;
  }

  void send_at(int64_t t_us, uint8_t byte, LineSettings s) { sends.push_back({t_us, {byte, s}}); }

  bool echo = false;
  std::vector<Arrival> arrivals;
  std::deque<Send> sends;
  int64_t line_free_us = 0;
};

}  // namespace zeltra::testing_peers
