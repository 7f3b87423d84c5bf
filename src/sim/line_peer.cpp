#include "sim/line_peer.h"

#include <climits>

namespace zeltra::sim {

EquipmentLinePeer::EquipmentLinePeer(Setup setup) : equipment_(setup) {
  equipment_.set_frame_observer(
      [this](std::string_view frame, bool) { frames_.emplace_back(frame); });
}

void EquipmentLinePeer::byte_from_pc(const LineByte& b, int64_t t_us) {
  if (busy(t_us)) return;  // half-duplex: talking over the reply loses the byte
  Reply reply;
  if (!equipment_.receive(b.byte, b.settings, reply)) return;
  replies_.push_back(reply.bytes);
  const int64_t first = t_us + kTurnaroundUs;
  const long baud = reply.settings.baud > 0 ? reply.settings.baud : 9600;
  int64_t i = 0;
  for (char ch : reply.bytes) {
    // Each start from the first one, so rounding does not add up over a long reply.
    const int64_t start = first + i * 11'000'000 / baud;
    ++i;
    uint8_t byte = static_cast<uint8_t>(ch);
    if (!noise_.pass(byte)) continue;
    queue_.push_back({start, LineByte{byte, reply.settings}});
  }
  busy_until_us_ = first + i * 11'000'000 / baud;
}

int64_t EquipmentLinePeer::next_send_us() const {
  return queue_.empty() ? INT64_MAX : queue_.front().start_us;
}

bool EquipmentLinePeer::take_byte(int64_t now_us, LineByte& out) {
  if (queue_.empty() || queue_.front().start_us > now_us) return false;
  out = queue_.front().byte;
  queue_.pop_front();
  return true;
}

}  // namespace zeltra::sim
