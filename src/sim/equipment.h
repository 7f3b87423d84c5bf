#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/serial.h"
#include "sim/units.h"

namespace zeltra::sim {

// Bytes to send back to the PC and the line settings they go out at.
struct Reply {
  std::string bytes;
  LineSettings settings;
};

// The simulated equipment on one serial line: a switch unit with Unit A and Unit B
// (redundant set-up) or one transceiver (single set-up, kept as Unit A). It does no I/O:
// it takes the PC's bytes with the settings they were sent at and hands back the replies.
class Equipment {
 public:
  static constexpr std::size_t kMaxFrame = 64;  // "<" to CR, both counted

  explicit Equipment(Setup setup = Setup::Redundant);

  // Back to a fresh set-up with the default addresses and settings.
  void reset(Setup setup);

  // One byte from the PC. True when it completed a frame that gets an answer (in `out`).
  bool receive(uint8_t byte, const LineSettings& sent_at, Reply& out);
  // Forgets a partly received frame.
  void drop_partial_frame();

  // Called for each complete frame ("<" up to, without, the CR), answered or not.
  void set_frame_observer(std::function<void(std::string_view frame, bool answered)> f) {
    observer_ = std::move(f);
  }

  Setup setup() const { return setup_; }
  bool redundant() const { return setup_ == Setup::Redundant; }
  // What the PC must use: the switch unit's port, or the single transceiver's.
  LineSettings line_settings() const;

  SwitchUnit& switch_unit() { return switch_; }
  const SwitchUnit& switch_unit() const { return switch_; }
  Transceiver& transceiver(UnitId id) { return id == UnitId::B ? unit_b_ : unit_a_; }
  const Transceiver& transceiver(UnitId id) const { return id == UnitId::B ? unit_b_ : unit_a_; }

  // The switch's AUTO modes: move a link away from a transceiver with the matching fault.
  // Runs after every frame; call it after changing faults from outside.
  void apply_auto_switching();

  // Fault flags of the switch as reported: its own, plus the transceivers' UL and DL faults.
  FaultFlags reported_switch_faults() const;

 private:
  enum class Mismatch { None, Parity, Baud };
  bool finish_frame(const LineSettings& sent_at, Reply& out);
  bool answer(std::string_view frame, Mismatch mismatch, Reply& out);

  Setup setup_;
  SwitchUnit switch_;
  Transceiver unit_a_;
  Transceiver unit_b_;

  std::string frame_;
  bool in_frame_ = false;
  bool frame_corrupt_ = false;
  Mismatch frame_mismatch_ = Mismatch::None;
  std::function<void(std::string_view, bool)> observer_;
};

}  // namespace zeltra::sim
