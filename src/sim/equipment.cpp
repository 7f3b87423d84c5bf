// Framing, addressing and the line rules of the equipment; the commands themselves are in
// switch_commands.cpp and transceiver_commands.cpp.
#include "sim/equipment.h"

#include "sim/commands.h"

namespace zeltra::sim {

Equipment::Equipment(Setup setup) { reset(setup); }

// Fresh unit objects drop faults, settings and silence from before. In the redundant set-up the
// switch keeps its default address; in the single one unit B keeps its own, which answer does not
// compare there. The observer stays in place.
void Equipment::reset(Setup setup) {
  setup_ = setup;
  switch_ = SwitchUnit{};
  unit_a_ = Transceiver{};
  unit_b_ = Transceiver{};
  if (setup == Setup::Redundant) {
    unit_a_.address = 2;
    unit_b_.address = 3;
  } else {
    unit_a_.address = 1;
  }
  drop_partial_frame();
}

// The switch is the PC's line end in the redundant set-up, unit A in the single one. receive asks
// again for each byte, so changed settings hold from the next byte on.
LineSettings Equipment::line_settings() const {
  return redundant() ? switch_.port.line() : unit_a_.port.line();
}

void Equipment::drop_partial_frame() {
  frame_.clear();
  in_frame_ = false;
  frame_corrupt_ = false;
  frame_mismatch_ = Mismatch::None;
}

// Gathers a frame byte by byte from "<" to CR and returns true only when the CR completes a frame
// that is answered, with the reply in `out`. A byte at another baud rate spoils an open frame,
// which then stays unanswered until a new "<" starts over.
bool Equipment::receive(uint8_t byte, const LineSettings& sent_at, Reply& out) {
  const LineSettings line = line_settings();
  if (sent_at.baud != line.baud) {
    // Not understood at all: whatever frame was under way is garbage now.
    if (in_frame_) frame_corrupt_ = true;
    return false;
  }
  const bool parity_differs = sent_at.parity != line.parity || sent_at.data_bits != line.data_bits;
  // With 7 data bits the top bit is no data: 0xBC is read as 0x3C, the "<".
  const char c = static_cast<char>(sent_at.data_bits <= 7 ? byte & 0x7F : byte);

  if (c == '<') {
    drop_partial_frame();
    in_frame_ = true;
    frame_.push_back('<');  // the frame was emptied just above
  } else if (!in_frame_) {
    return false;
  } else if (c == '\r') {
    // The CR returns before the shared check at the end, so its own mismatch must be noted here,
    // before the frame is judged.
    if (parity_differs) frame_mismatch_ = Mismatch::Parity;
    const bool answered = finish_frame(sent_at, out);
    // Only now may the frame be emptied, because answer works on views into it.
    drop_partial_frame();
    return answered;
  } else {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) frame_corrupt_ = true;
    // A full frame takes no more bytes but stays open, marked as corrupt, until its CR or the next
    // "<".
    if (frame_.size() < kMaxFrame) frame_ += c;
    else frame_corrupt_ = true;
  }
  // This comes after the branches because "<" clears the mismatch; set earlier, the mismatch of
  // the opening byte itself would be lost.
  if (parity_differs) frame_mismatch_ = Mismatch::Parity;
  return false;
}

bool Equipment::finish_frame(const LineSettings&, Reply& out) {
  // The CR counts towards the length limit.
  const bool too_long = frame_.size() + 1 > kMaxFrame;
  bool answered = false;
  if (!frame_corrupt_ && !too_long) answered = answer(frame_, frame_mismatch_, out);
  // The observer hears of corrupt and overlong frames too, with answered false.
  if (observer_) observer_(frame_, answered);
  // Switching follows the finished reply, so that reply still tells the old path and the next one
  // the new.
  if (answered) apply_auto_switching();
  return answered;
}

bool Equipment::answer(std::string_view frame, Mismatch mismatch, Reply& out) {
  const auto slash = frame.find('/');
  if (slash == std::string_view::npos) return false;
  // The frame starts with "<", so the slash is at index 1 or later and the length cannot go below
  // 0. "<2/PS_" gives address "2" and body "PS_".
  const std::string_view address = frame.substr(1, slash - 1);
  const std::string_view body = frame.substr(slash + 1);
  if (body.empty()) return false;

  enum class Target { None, Switch, A, B } target = Target::None;
  if (redundant()) {
    // Addresses are compared as text, so "02" does not match 2. If units share an address, the
    // first in the order switch, A, B is taken.
    if (address == std::to_string(switch_.address)) target = Target::Switch;
    else if (address == std::to_string(unit_a_.address)) target = Target::A;
    else if (address == std::to_string(unit_b_.address)) target = Target::B;
  } else if (address == std::to_string(unit_a_.address)) {
    target = Target::A;
  }
  if (target == Target::None) return false;
  const bool silent = target == Target::Switch ? switch_.silent
                      : target == Target::A    ? unit_a_.silent
                                               : unit_b_.silent;
  if (silent) return false;

  // Copied before the command runs, so a command that changes the line settings is still answered
  // at the old ones.
  const LineSettings line = line_settings();
  std::string head(1, '>');  // not ">" + ...: g++ 12 at -O3 warns of an overlapping copy
  head.append(address).push_back('/');

  // In the single set-up with odd parity, "<1/PS_" sent at another parity brings ">1/PS_? ODD",
  // then CR and "]". Other bodies get no reply.
  if (mismatch == Mismatch::Parity) {
    // Only the unit on the PC's line end hints at its parity, and only to a bare probe.
    const bool terminates = redundant() ? target == Target::Switch : target == Target::A;
    if (!terminates || (body != "PS_" && body != "DLS_")) return false;
    const Parity own = line.parity;
    const char* hint = own == Parity::Odd ? "ODD" : own == Parity::None ? " NONE" : "EVEN";
    out.bytes = head + std::string(body) + "? " + hint + "\r]";
    out.settings = line;
    return true;
  }

  const auto underscore = body.find('_');
  Command c;
  // Splits at the first underscore, so later ones stay in the argument. Without one the whole body
  // counts as the mnemonic and is sent back with "_" and the unknown-command text.
  c.mnemonic = body.substr(0, underscore);
  c.arg = underscore == std::string_view::npos ? std::string_view{} : body.substr(underscore + 1);

  std::string value;
  if (underscore == std::string_view::npos)
    value = reply_text::kUnknown;  // every mnemonic ends in "_"
  else if (target == Target::Switch) value = switch_command(*this, c);
  else value = transceiver_command(target == Target::A ? unit_a_ : unit_b_, c);

  out.bytes = head + std::string(c.mnemonic) + "_" + value + "\r]";
  out.settings = line;
  return true;
}

// Adds the transceivers' link faults to a copy, so the switch's own flags stay unchanged. A fault
// marked as not applicable is left out.
FaultFlags Equipment::reported_switch_faults() const {
  FaultFlags f = switch_.faults;
  if (!redundant()) return f;
  auto watched = [](const Transceiver& t, int item) {
    return t.faults.has_fault(item) && !t.faults.is_na(item);
  };
  if (watched(unit_a_, kTrxUl)) f.set_fault(kSwUla, true);
  if (watched(unit_b_, kTrxUl)) f.set_fault(kSwUlb, true);
  if (watched(unit_a_, kTrxDl)) f.set_fault(kSwDla, true);
  if (watched(unit_b_, kTrxDl)) f.set_fault(kSwDlb, true);
  return f;
}

// Uplink and downlink are judged apart, so they may end on different units.
void Equipment::apply_auto_switching() {
  if (!redundant()) return;
  auto move_away = [&](bool is_auto, bool& on_a, int item) {
    if (!is_auto) return;
    auto faulty = [item](const Transceiver& t) {
      return t.faults.has_fault(item) && !t.faults.is_na(item);
    };
    const Transceiver& current = on_a ? unit_a_ : unit_b_;
    const Transceiver& other = on_a ? unit_b_ : unit_a_;
    // Moves only from a faulty unit to one that has no such fault and is not silent. With both
    // faulty the path stays, and it does not return once the first unit is repaired, as the
    // current one is then good.
    if (faulty(current) && !faulty(other) && !other.silent) on_a = !on_a;
  };
  move_away(switch_.uplink_auto, switch_.uplink_on_a, kTrxUl);
  move_away(switch_.downlink_auto, switch_.downlink_on_a, kTrxDl);
}

}  // namespace zeltra::sim
