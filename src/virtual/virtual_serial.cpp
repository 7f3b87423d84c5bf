#include "virtual/virtual_serial.h"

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

VirtualSerial::VirtualSerial(std::function<int64_t()> now, std::function<void(int64_t)> idle)
    : now_(std::move(now)), idle_(std::move(idle)) {}

int64_t VirtualSerial::byte_time_us(long baud) {
  if (baud <= 0) baud = 9600;
  return (11'000'000 + baud / 2) / baud;
}

void VirtualSerial::fail_open(int status, std::string text) {
  fail_status_ = status;
  fail_text_ = std::move(text);
}

int64_t VirtualSerial::next_event_us() const {
  int64_t t = timers_.next_tick_due_us();
  if (sending_) t = std::min(t, in_flight_.end_us);
  if (!to_pc_.empty()) t = std::min(t, to_pc_.front().end_us);
  return std::min(t, peer_start_us());
}

int64_t VirtualSerial::peer_start_us() const {
  if (peer_ == nullptr) return INT64_MAX;
  int64_t p = peer_->next_send_us();
  if (p == INT64_MAX || p <= stall_us_) return INT64_MAX;
  return std::max(p, done_us_);  // a start in the past goes now
}

void VirtualSerial::run_until(int64_t t) {
  for (;;) {
    const int64_t pc_done = sending_ ? in_flight_.end_us : INT64_MAX;
    const int64_t arrive = to_pc_.empty() ? INT64_MAX : to_pc_.front().end_us;
    const int64_t peer_start = peer_start_us();
    const int64_t tick = timers_.next_tick_due_us();
    const int64_t first = std::min({pc_done, arrive, peer_start, tick});
    if (first > t || first == INT64_MAX) break;
    done_us_ = std::max(done_us_, first);
    if (pc_done == first) {
      sending_ = false;
      LineByte b = in_flight_.byte;
      start_next(first);
      if (peer_ != nullptr) peer_->byte_from_pc(b, first);
    } else if (arrive == first) {
      LineByte b = to_pc_.front().byte;
      to_pc_.pop_front();
      deliver_to_pc(b);
    } else if (peer_start == first) {
      LineByte b;
      if (!peer_->take_byte(first, b)) {
        // A peer that announced a byte and then would not give it is not asked again
        // until it announces a later time.
        stall_us_ = peer_->next_send_us();
        continue;
      }
      InFlight f{b, first + byte_time_us(b.settings.baud)};
      auto pos = std::upper_bound(to_pc_.begin(), to_pc_.end(), f.end_us,
                                  [](int64_t e, const InFlight& x) { return e < x.end_us; });
      to_pc_.insert(pos, f);
    } else {
      timers_.run_next_tick(first);
    }
  }
  done_us_ = std::max(done_us_, t);
  timers_.run_until(t);  // lets the tick count follow the clock while no timer runs
}

void VirtualSerial::start_next(int64_t t) {
  if (sending_ || hold_ || tx_.empty()) return;
  LineByte b{tx_.front(), settings_};
  tx_.pop_front();
  in_flight_ = InFlight{b, t + byte_time_us(settings_.baud)};
  sending_ = true;
}

void VirtualSerial::deliver_to_pc(const LineByte& b) {
  if (!open_) return;
  uint8_t byte = settings_.data_bits == 7 ? static_cast<uint8_t>(b.byte & 0x7F) : b.byte;
  int answer = notify_ ? notify_(com_, byte) : 0;
  if (!discard_ && answer == 0 && rx_.size() < kQueueSize) rx_.push_back(byte);
}

void VirtualSerial::service() {
  if (in_service_ > 0) return;
  ++in_service_;
  run_until(now_());
  --in_service_;
}

int VirtualSerial::open(int com_index) {
  service();
  if (open_) close();
  failure_text_.clear();
  if (com_index < 0 || com_index > 3) {
    failure_text_ = "COM" + std::to_string(com_index + 1) + ": no such port (COM1 to COM4)";
    return serial_status::kPortRange;
  }
  if (fail_status_ != 0) {
    failure_text_ = fail_text_;
    return fail_status_;
  }
  com_ = com_index;
  open_ = true;
  rts_ = true;
  discard_ = false;
  hold_ = false;
  rx_.clear();
  tx_.clear();
  return serial_status::kOk;
}

void VirtualSerial::close() {
  service();
  open_ = false;
  rts_ = false;
  discard_ = false;
  hold_ = false;
  rx_.clear();
  tx_.clear();
}

int VirtualSerial::apply(const LineSettings& s) {
  if (!supported_baud(s.baud)) return serial_status::kBadRate;
  if (s.data_bits != 7 && s.data_bits != 8) return serial_status::kBadRate;
  if (s.stop_bits != 1 && s.stop_bits != 2) return serial_status::kBadRate;
  settings_ = s;
  return serial_status::kOk;
}

int VirtualSerial::set_line_parameters(const LineSettings& settings) {
  service();
  return apply(settings);
}

int VirtualSerial::set_baud_rate(long baud) {
  service();
  LineSettings s = settings_;
  s.baud = baud;
  return apply(s);
}

int VirtualSerial::set_parity(Parity parity) {
  service();
  LineSettings s = settings_;
  s.parity = parity;
  return apply(s);
}

void VirtualSerial::install_receive_notification(ReceiveNotify notify) {
  service();
  notify_ = std::move(notify);
}

int VirtualSerial::read_byte() {
  service();
  if (rx_.empty()) return serial_status::kEmpty;
  int b = rx_.front();
  rx_.pop_front();
  return b;
}

void VirtualSerial::flush_receive() {
  service();
  rx_.clear();
}

void VirtualSerial::flush_transmit() {
  service();
  tx_.clear();
}

void VirtualSerial::receive_discard(bool on) {
  service();
  discard_ = on;
}

void VirtualSerial::transmit_hold(bool hold) {
  service();
  hold_ = hold;
  start_next(now_());
}

void VirtualSerial::set_rts(bool raised) {
  service();
  rts_ = raised;
}

void VirtualSerial::write(const uint8_t* data, std::size_t length) {
  service();
  if (!open_ || data == nullptr) return;
  for (std::size_t i = 0; i < length; ++i) {
    while (tx_.size() >= kQueueSize) {
      if (hold_) return;  // nothing drains a held full queue: the rest is dropped
      start_next(now_());
      if (!sending_) return;
      idle_(in_flight_.end_us);
      service();
      if (!open_) return;
    }
    tx_.push_back(data[i]);
    written_.push_back(static_cast<char>(data[i]));
    start_next(now_());
  }
}

bool VirtualSerial::transmitter_empty() {
  service();
  return !sending_ && tx_.empty();
}

int VirtualSerial::start_countdown(int32_t* count, TimerNotify notify) {
  service();
  return timers_.start(count, std::move(notify));
}

int VirtualSerial::start_countdown(int32_t* count) {
  service();
  return timers_.start(count, {});
}

void VirtualSerial::cancel_timer(int handle) {
  service();
  timers_.cancel(handle);
}

void VirtualSerial::release_timers() {
  service();
  timers_.release_all();
}

void VirtualSerial::wait_ticks(int n) {
  service();
  if (n <= 0) return;
  const int64_t target = timers_.tick_index_at(now_()) + n;
  while (timers_.tick_index_at(now_()) < target) {
    idle_(timers_.tick_time_us(target));
    service();
  }
}

}  // namespace zeltra
