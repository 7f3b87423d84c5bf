#pragma once
#include <cstdint>

namespace zeltra::sim {

// Spoils a share of the bytes the equipment sends: some are dropped, some garbled (bits
// flipped). Deterministic for a given seed.
class LineNoise {
 public:
  explicit LineNoise(uint32_t seed = 12345) : state_(seed ? seed : 1) {}

  void set_drop_percent(int p) { drop_percent_ = p < 0 ? 0 : p > 100 ? 100 : p; }
  void set_garble_percent(int p) { garble_percent_ = p < 0 ? 0 : p > 100 ? 100 : p; }
  int drop_percent() const { return drop_percent_; }
  int garble_percent() const { return garble_percent_; }

  // False when the byte is to be dropped; otherwise it may have been garbled.
  bool pass(uint8_t& byte);

 private:
  uint32_t next();
  uint32_t state_;
  int drop_percent_ = 0;
  int garble_percent_ = 0;
};

}  // namespace zeltra::sim
