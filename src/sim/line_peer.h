#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/serial_peer.h"
#include "sim/equipment.h"
#include "sim/line_noise.h"

namespace zeltra::sim {

// The equipment at the far end of the virtual serial line. After a frame's CR the reply
// starts 20 ms later, byte after byte 11 bit times apart at the reply's baud rate. The
// line is half-duplex: bytes that arrive from the CR until the reply's last byte has left
// are lost. Everything is driven by the times given, so it is deterministic.
class EquipmentLinePeer : public SerialPeer {
 public:
  static constexpr int64_t kTurnaroundUs = 20000;

  explicit EquipmentLinePeer(Setup setup = Setup::Redundant);

  // The model behind the line: silence units, set faults, move values through it.
  Equipment& equipment() { return equipment_; }
  const Equipment& equipment() const { return equipment_; }
  LineNoise& noise() { return noise_; }

  // Frames as received ("<" up to, without, the CR) and replies as sent, in order.
  const std::vector<std::string>& frames_received() const { return frames_; }
  const std::vector<std::string>& replies_sent() const { return replies_; }
  // Forgets both (a long run keeps no transcript).
  void forget_transcript() {
    std::vector<std::string>().swap(frames_);
    std::vector<std::string>().swap(replies_);
  }

  // True while a reply is pending or on the line at t_us.
  bool busy(int64_t t_us) const { return t_us < busy_until_us_; }

  // Microseconds one character takes at `baud` (11 bits).
  static int64_t char_time_us(long baud) { return baud > 0 ? 11'000'000 / baud : 0; }

  void byte_from_pc(const LineByte& b, int64_t t_us) override;
  int64_t next_send_us() const override;
  bool take_byte(int64_t now_us, LineByte& out) override;

 private:
  struct Scheduled {
    int64_t start_us;
    LineByte byte;
  };

  Equipment equipment_;
  LineNoise noise_;
  std::deque<Scheduled> queue_;
  int64_t busy_until_us_ = INT64_MIN;
  std::vector<std::string> frames_;
  std::vector<std::string> replies_;
};

}  // namespace zeltra::sim

namespace zeltra {
using sim::EquipmentLinePeer;
}  // namespace zeltra
