/*
 * Runs a serial port and its countdown timers over a SerialDevice, without threads or real
 * interrupts. Nearly every operation first calls service(), which brings device input, queued
 * output and timer ticks up to the present; only then does the operation act. Input goes from the
 * device to the tap, then to the receive notification, and last into the receive queue; output
 * waits in the transmit queue until the device takes it. Notifications run inside service() and
 * may call back into this object, so state is checked again after each such call.
 */
#include "platform/queued_serial.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace zeltra {

QueuedSerial::QueuedSerial(std::unique_ptr<SerialDevice> device, std::function<int64_t()> now,
                           std::function<void(int64_t)> idle, int64_t tick_origin_us)
    : device_(std::move(device)),
      now_(std::move(now)),
      idle_(std::move(idle)),
      timers_(tick_origin_us) {
  device_->install_port_notification(
      [this](bool connected, const std::string& reason) { port_event(connected, reason); });
}

void QueuedSerial::install_port_notification(PortNotify notify) {
  port_notify_ = std::move(notify);
}

// The tap hears of the event before the program does, so whatever the program does in response is
// logged after it.
void QueuedSerial::port_event(bool connected, const std::string& reason) {
  if (tap_ != nullptr) {
    if (connected) {
      tap_->reopened(settings_);
    } else {
      tap_->lost(reason);
    }
  }
  if (port_notify_) port_notify_(connected, reason);
}

int QueuedSerial::open(int com_index) {
  service();
  if (open_) close_port();
  failure_text_.clear();
  // Stands unless the index is valid, so a bad index never reaches the device: index 4 fails with
  // the text "COM5: no such port (COM1 to COM4)".
  int status = serial_status::kPortRange;
  if (com_index < 0 || com_index > 3) {
    failure_text_ = "COM" + std::to_string(com_index + 1) + ": no such port (COM1 to COM4)";
  } else {
    status = device_->open(com_index, settings_, failure_text_);
  }
  if (status == serial_status::kOk) {
    com_ = com_index;
    open_ = true;
    rts_ = true;
    discard_ = false;
    hold_ = false;
    rx_.clear();
    tx_.clear();
  }
  if (tap_ != nullptr) tap_->opened(com_index, status, settings_, device_->low_latency());
  return status;
}

void QueuedSerial::close() {
  const bool was_open = open_;
  service();
  close_port();
  if (was_open && tap_ != nullptr) tap_->closed();
}

void QueuedSerial::close_port() {
  device_->close();
  open_ = false;
  com_ = -1;
  rts_ = false;
  discard_ = false;
  hold_ = false;
  rx_.clear();
  tx_.clear();
}

// Keeps the old settings when the device refuses the new ones. The tap is told in either case,
// with the settings now in force and whether they differ from those before the call.
int QueuedSerial::configure(const LineSettings& before, const LineSettings& settings) {
  const int status = device_->configure(settings);
  if (status == serial_status::kOk) settings_ = settings;
  if (tap_ != nullptr) tap_->line_set(settings_, status, settings_ != before);
  return status;
}

int QueuedSerial::set_line_parameters(const LineSettings& settings) {
  const LineSettings before = settings_;
  service();
  return configure(before, settings);
}

int QueuedSerial::set_baud_rate(long baud) {
  const LineSettings before = settings_;
  service();
  // Copied after service(), because a notification run there may have changed the line; only the
  // baud rate is replaced and the other fields stay as they are now.
  LineSettings s = settings_;
  s.baud = baud;
  return configure(before, s);
}

int QueuedSerial::set_parity(Parity parity) {
  const LineSettings before = settings_;
  service();
  LineSettings s = settings_;
  s.parity = parity;
  return configure(before, s);
}

void QueuedSerial::install_receive_notification(ReceiveNotify notify) {
  // Bytes that have already arrived still go to the old handler; the new one sees only later ones.
  service();
  notify_ = std::move(notify);
}

int QueuedSerial::read_byte() {
  service();
  if (rx_.empty()) return serial_status::kEmpty;
  const int b = rx_.front();
  rx_.pop_front();
  return b;
}

void QueuedSerial::flush_receive() {
  // Input due by now still passes through the tap and the notification before the queue is
  // emptied; then the device drops what it still holds.
  service();
  rx_.clear();
  device_->discard_input();
}

void QueuedSerial::flush_transmit() {
  service();
  tx_.clear();
}

void QueuedSerial::receive_discard(bool on) {
  service();
  discard_ = on;
}

void QueuedSerial::transmit_hold(bool hold) {
  service();
  hold_ = hold;
  // Releasing the hold sends the waiting bytes at once; while the hold is on this call does
  // nothing.
  push_output();
}

void QueuedSerial::set_rts(bool raised) {
  service();
  rts_ = raised;
  device_->set_rts(raised);
}

void QueuedSerial::write(const uint8_t* data, std::size_t length) {
  // Logged as the program wrote it, before what arrives meanwhile and whether or not it
  // leaves.
  if (tap_ != nullptr && data != nullptr) tap_->written(data, length);
  service();
  if (!open_ || data == nullptr) return;
  for (std::size_t i = 0; i < length; ++i) {
    // A full queue is first offered to the device; if that frees no room, the code waits for the
    // time the device names and tries again. When no such time exists (INT64_MAX), the remaining
    // bytes are dropped. The direct push_output() matters when a notification is writing, as the
    // nested service() then returns at once.
    while (tx_.size() >= kQueueSize) {
      if (hold_ || !device_->connected()) return;  // nothing will drain it: the rest is dropped
      push_output();
      if (tx_.size() < kQueueSize) break;
      const int64_t room = device_->output_room_us(now_());
      if (room == INT64_MAX) return;
      wait_until(room, true);
      service();
      // service() may have run a notification that closed the port and cleared the queue.
      if (!open_) return;
    }
    if (!device_->connected()) return;
    tx_.push_back(data[i]);
    queued(data[i]);
  }
  push_output();
}

bool QueuedSerial::transmitter_empty() {
  service();
  if (!device_->connected()) return true;  // a lost device holds nothing that could leave
  if (!tx_.empty()) return false;
  return device_->drained();
}

int QueuedSerial::start_countdown(int32_t* count, TimerNotify notify) {
  // Brings the ticks up to date first, so that those already past are not counted against the new
  // timer.
  service();
  return timers_.start(count, std::move(notify));
}

int QueuedSerial::start_countdown(int32_t* count) {
  service();
  return timers_.start(count, {});
}

void QueuedSerial::cancel_timer(int handle) {
  service();
  timers_.cancel(handle);
}

void QueuedSerial::release_timers() {
  service();
  timers_.release_all();
}

void QueuedSerial::wait_ticks(int n) {
  service();
  if (n <= 0) return;
  // Counts in tick indexes taken from the clock: at index 100 with n = 3 it returns once index 103
  // is reached. The part of the current tick already gone counts, so the wait can be up to one
  // tick shorter than n full ticks.
  const int64_t target = timers_.tick_index_at(now_()) + n;
  while (timers_.tick_index_at(now_()) < target) {
    wait_until(timers_.tick_time_us(target), false);
    service();
  }
}

void QueuedSerial::wait_until(int64_t deadline_us, bool for_output) {
  const int64_t before = now_();
  idle_(deadline_us);
  const int64_t after = now_();
  // An idle that returns early after less than 500 microseconds, for instance because a key is
  // waiting, would make the callers' loops spin, so the device then sleeps briefly. After 100
  // microseconds it sleeps; after 600 it returns. Callers must check their condition again, as the
  // deadline may not have been reached.
  if (after >= deadline_us || after - before >= 500) return;
  device_->wait_briefly(after, deadline_us, for_output);
}

void QueuedSerial::take_input() {
  uint8_t buf[256];
  for (;;) {
    const std::size_t n = device_->read(buf, sizeof buf);
    if (n == 0) return;
    for (std::size_t i = 0; i < n; ++i) {
      const uint8_t b = buf[i];
      if (tap_ != nullptr) tap_->received(b);
      const int answer = notify_ ? notify_(com_, b) : 0;
      // The discard flag is read after the notification, so a handler that turns it on also drops
      // the current byte. With 175 bytes queued the newest is lost, though the tap and the handler
      // have seen it.
      if (!discard_ && answer == 0 && rx_.size() < kQueueSize) rx_.push_back(b);
    }
    if (!open_ || !device_->connected()) return;  // a notification closed the port
  }
}

void QueuedSerial::push_output() {
  if (hold_ || tx_.empty()) return;
  uint8_t buf[256];
  while (!tx_.empty() && device_->connected()) {
    const std::size_t n = std::min(tx_.size(), sizeof buf);
    std::copy_n(tx_.begin(), n, buf);
    const std::size_t taken = device_->write(buf, n);
    // Only what the device accepted leaves the queue; the rest keeps its order for the next pass.
    tx_.erase(tx_.begin(), tx_.begin() + static_cast<std::ptrdiff_t>(taken));
    if (taken < n) break;
  }
  // What was queued for a device that has gone cannot leave any more.
  if (!device_->connected()) tx_.clear();
}

void QueuedSerial::move_bytes() {
  if (!open_) return;
  // Input comes first, so that an answer queued by a notification can leave in the same pass.
  take_input();
  if (!device_->connected()) tx_.clear();
  push_output();
}

void QueuedSerial::service() {
  if (in_service_ > 0) return;  // a notification called back in
  ++in_service_;
  // Read once, so that time spent in notifications cannot keep moving the end of the loop.
  const int64_t now = now_();
  // The device's events and the timer ticks run in time order; at equal times the device's
  // come first, and everything that has arrived is taken in before a tick.
  for (;;) {
    const int64_t tick = timers_.next_tick_due_us();
    // With now = 1000, device events at 300 and 700 and a tick at 400, the order is 300, tick 400,
    // 700, and then the device advances to 1000.
    const int64_t bound = std::min(tick, now);
    for (int64_t t = device_->next_event_us(); t <= bound; t = device_->next_event_us()) {
      device_->advance(t);
      move_bytes();
    }
    device_->advance(bound);
    move_bytes();
    if (tick > now) break;
    timers_.run_next_tick(tick);
  }
  timers_.run_until(now);  // lets the tick count follow the clock while no timer runs
  --in_service_;
}

int64_t QueuedSerial::next_tick_due_us() const {
  // Uses the next expiry, not the next tick, so the platform is not woken for ticks that end no
  // countdown.
  return std::min(timers_.next_expiry_us(), open_ ? device_->wake_us() : INT64_MAX);
}

int64_t QueuedSerial::next_event_us() const {
  return std::min(timers_.next_tick_due_us(), device_->next_event_us());
}

}  // namespace zeltra
