#include "sim/line_noise.h"

namespace zeltra::sim {

uint32_t LineNoise::next() {
  // xorshift32: small, fast and the same on every machine.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

bool LineNoise::pass(uint8_t& byte) {
  if (drop_percent_ == 0 && garble_percent_ == 0) return true;
  if (static_cast<int>(next() % 100) < drop_percent_) return false;
  if (static_cast<int>(next() % 100) < garble_percent_) {
    const uint8_t mask = static_cast<uint8_t>(1u + next() % 127u);  // never 0
    byte ^= mask;
  }
  return true;
}

}  // namespace zeltra::sim
