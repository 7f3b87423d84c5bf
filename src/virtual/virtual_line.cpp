/*
 * Simulates a serial line between the program and a peer, in microseconds of a time that moves
 * only through advance. A byte written by the program is in flight until its end time and then
 * goes to the peer. The peer's bytes wait in to_pc_, ordered by end time, then move to arrived_,
 * where read takes them. next_event_us tells how far time can go before something happens.
 */
#include "virtual/virtual_line.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace zeltra {

namespace {
bool supported_baud(long baud) {
  static constexpr long kRates[] = {110,  150,  300,   600,   1200,  2400,
                                    4800, 9600, 19200, 38400, 57600, 115200};
  return std::find(std::begin(kRates), std::end(kRates), baud) != std::end(kRates);
}
}  // namespace

int64_t VirtualLine::byte_time_us(long baud) {
  if (baud <= 0) baud = 9600;
  // Eleven bit times, rounded to the nearest microsecond by adding half the divisor: at 9600 baud
  // 1145.83 becomes 1146.
  return (11'000'000 + baud / 2) / baud;
}

void VirtualLine::fail_open(int status, std::string text) {
  fail_status_ = status;
  fail_text_ = std::move(text);
}

void VirtualLine::unplug(bool gone) {
  connected_ = !gone;
  // Bytes on their way to the program and bytes not yet read are dropped, whether the line is
  // unplugged or plugged in again.
  to_pc_.clear();
  arrived_.clear();
}

int64_t VirtualLine::next_event_us() const {
  int64_t t = INT64_MAX;
  if (sending_) t = std::min(t, in_flight_.end_us);
  if (!to_pc_.empty()) t = std::min(t, to_pc_.front().end_us);
  return std::min(t, peer_start_us());
}

int64_t VirtualLine::peer_start_us() const {
  if (peer_ == nullptr) return INT64_MAX;
  int64_t p = peer_->next_send_us();
  // Announced times up to stall_us_ are ignored, which keeps advance from asking for a refused
  // byte again without end.
  if (p == INT64_MAX || p <= stall_us_) return INT64_MAX;
  return std::max(p, done_us_);  // a start in the past goes now
}

void VirtualLine::advance(int64_t t) {
  for (;;) {
    const int64_t pc_done = sending_ ? in_flight_.end_us : INT64_MAX;
    const int64_t arrive = to_pc_.empty() ? INT64_MAX : to_pc_.front().end_us;
    const int64_t peer_start = peer_start_us();
    // The earliest event goes first, and events at exactly `t` are still handled. On a tie the
    // program's byte reaches the peer before an arrival is handled, and a new peer byte starts
    // last.
    const int64_t first = std::min({pc_done, arrive, peer_start});
    if (first > t || first == INT64_MAX) break;
    done_us_ = std::max(done_us_, first);
    if (pc_done == first) {
      sending_ = false;
      if (peer_ != nullptr) peer_->byte_from_pc(in_flight_.byte, first);
    } else if (arrive == first) {
      const LineByte b = to_pc_.front().byte;
      to_pc_.pop_front();
      if (open_) {
        // The mask follows the settings in force on arrival: with 7 data bits 0xB1 is read as
        // 0x31. While the port is closed the byte is lost.
        arrived_.push_back(settings_.data_bits == 7 ? static_cast<uint8_t>(b.byte & 0x7F)
                                                    : b.byte);
      }
    } else {
      LineByte b;
      if (!peer_->take_byte(first, b)) {
        // A peer that announced a byte and then would not give it is not asked again
        // until it announces a later time.
        stall_us_ = peer_->next_send_us();
        continue;
      }
      InFlight f{b, first + byte_time_us(b.settings.baud)};
      // End times need not follow start order, since a byte at a higher rate can overtake a slower
      // one. upper_bound places equal end times after those already queued.
      auto pos = std::upper_bound(to_pc_.begin(), to_pc_.end(), f.end_us,
                                  [](int64_t e, const InFlight& x) { return e < x.end_us; });
      to_pc_.insert(pos, f);
    }
  }
  done_us_ = std::max(done_us_, t);
}

std::size_t VirtualLine::read(uint8_t* buffer, std::size_t n) {
  std::size_t got = 0;
  while (got < n && !arrived_.empty()) {
    buffer[got++] = arrived_.front();
    arrived_.pop_front();
  }
  return got;
}

std::size_t VirtualLine::write(const uint8_t* data, std::size_t n) {
  // Takes one byte at a time and returns 0 while one is in flight or output is held, so the caller
  // must offer the rest again.
  if (sending_ || held_ || n == 0) return 0;
  // The byte keeps the settings and RTS state of this moment; a later configure does not alter it.
  in_flight_ = InFlight{LineByte{data[0], settings_, rts_}, done_us_ + byte_time_us(settings_.baud)};
  sending_ = true;
  return 1;
}

int64_t VirtualLine::output_room_us(int64_t) const {
  return sending_ && !held_ ? in_flight_.end_us : INT64_MAX;
}

int VirtualLine::open(int, const LineSettings& settings, std::string& failure_text) {
  // A status set by fail_open makes each open fail until fail_open is called with 0.
  if (fail_status_ != 0) {
    failure_text = fail_text_;
    return fail_status_;
  }
  settings_ = settings;
  open_ = true;
  rts_ = true;
  arrived_.clear();
  return serial_status::kOk;
}

void VirtualLine::close() {
  open_ = false;
  rts_ = false;
  arrived_.clear();
}

int VirtualLine::configure(const LineSettings& s) {
  // All checks come before the assignment, so a refused configuration leaves the current settings
  // in force.
  if (!supported_baud(s.baud)) return serial_status::kBadRate;
  if (s.data_bits != 7 && s.data_bits != 8) return serial_status::kBadRate;
  if (s.stop_bits != 1 && s.stop_bits != 2) return serial_status::kBadRate;
  settings_ = s;
  return serial_status::kOk;
}

}  // namespace zeltra
