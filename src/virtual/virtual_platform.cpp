#include "virtual/virtual_platform.h"

#include <time.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "platform/keys.h"
#include "platform/traffic_log.h"
#include "platform/traffic_tap.h"
#include "virtual/virtual_serial.h"

namespace zeltra {

namespace {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
int64_t days_from_civil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

struct ScriptedKey {
  int64_t t_us;
  int code;
};

}  // namespace

struct VirtualPlatform::Impl {
  explicit Impl(DateTime s)
      : start(s),
        // The service's own waits (wait ticks, a full transmit queue) let time pass even
        // while a key waits or the program is ending; every event on the way still runs.
        serial([this] { return now_us; }, [this](int64_t deadline) { wait_for(deadline); }) {}
  ~Impl() { serial.attach_tap(nullptr); }

  void wait_for(int64_t deadline) {
    if (deadline == INT64_MAX) throw std::logic_error("serial wait without a deadline");
    advance_to(deadline);
  }

  void add_key(int64_t t, int code) {
    // After every key scripted for the same time or earlier: typing order is kept.
    auto pos = std::upper_bound(keys.begin(), keys.end(), t,
                                [](int64_t v, const ScriptedKey& k) { return v < k.t_us; });
    keys.insert(pos, ScriptedKey{t, code});
  }
  void advance_to(int64_t t) {
    if (t > now_us) now_us = t;
    serial.service();
  }

  DateTime start;
  int64_t now_us = 0;
  std::deque<ScriptedKey> keys;
  int64_t stop_us = INT64_MAX;
  bool video_fails = false;
  bool unknown_pending = false;  // second code of the key given after termination
  Console console;
  VirtualSerial serial;
  std::unique_ptr<TrafficLog> traffic_log;
  std::unique_ptr<TrafficTap> traffic_tap;  // on `serial`, once the log is on
};

VirtualPlatform::VirtualPlatform(DateTime start) : impl_(std::make_unique<Impl>(start)) {}
VirtualPlatform::~VirtualPlatform() = default;

void VirtualPlatform::type_at(int64_t t_us, std::string_view chars) {
  for (char c : chars) impl_->add_key(t_us, static_cast<uint8_t>(c));
}

void VirtualPlatform::key_at(int64_t t_us, int scan_code) {
  impl_->add_key(t_us, keys::kExtended);
  impl_->add_key(t_us, scan_code);
}

void VirtualPlatform::attach_peer(SerialPeer* peer) { impl_->serial.attach_peer(peer); }
void VirtualPlatform::stop_at(int64_t t_us) { impl_->stop_us = t_us; }
void VirtualPlatform::set_video_mode_fails(bool fails) { impl_->video_fails = fails; }
std::size_t VirtualPlatform::keys_left() const {
  return impl_->keys.size() + (impl_->unknown_pending ? 1 : 0);
}
int64_t VirtualPlatform::elapsed_us() const { return impl_->now_us; }
VirtualSerial& VirtualPlatform::virtual_serial() { return impl_->serial; }
const std::string& VirtualPlatform::bytes_written() const { return impl_->serial.bytes_written(); }

TrafficLog* VirtualPlatform::log_traffic(const std::string& path, std::size_t rotate_bytes) {
  Impl& im = *impl_;
  im.serial.attach_tap(nullptr);
  im.traffic_tap.reset();
  im.traffic_log = std::make_unique<TrafficLog>(path, rotate_bytes);
  if (!im.traffic_log->is_open()) {
    im.traffic_log.reset();
    return nullptr;
  }
  // The start of the virtual clock as local time.
  tm start{};
  start.tm_year = im.start.year - 1900;
  start.tm_mon = im.start.month - 1;
  start.tm_mday = im.start.day;
  start.tm_hour = im.start.hour;
  start.tm_min = im.start.minute;
  start.tm_sec = im.start.second;
  start.tm_isdst = -1;
  const int64_t start_ms = static_cast<int64_t>(mktime(&start)) * 1000 + im.start.hundredths * 10;
  im.traffic_tap = std::make_unique<TrafficTap>(
      *im.traffic_log, [&im, start_ms] { return start_ms + im.now_us / 1000; });
  im.serial.attach_tap(im.traffic_tap.get());
  return im.traffic_log.get();
}

Console& VirtualPlatform::console() { return impl_->console; }

bool VirtualPlatform::set_video_mode() {
  if (impl_->video_fails) return false;
  impl_->console.set_video_mode(1);
  return true;
}

void VirtualPlatform::restore_video_mode() { impl_->console.restore_video_mode(); }

bool VirtualPlatform::key_waiting() {
  if (impl_->unknown_pending) return true;
  return !impl_->keys.empty() && impl_->keys.front().t_us <= impl_->now_us;
}

int VirtualPlatform::read_key() {
  if (impl_->unknown_pending) {
    impl_->unknown_pending = false;
    return keys::kUnknown;
  }
  if (!key_waiting()) {
    if (termination_requested()) {
      // As on the real platform: nothing will come, a key nothing acts on lets the caller
      // see the request.
      impl_->unknown_pending = true;
      return keys::kExtended;
    }
    if (impl_->keys.empty()) throw std::logic_error("read_key: no more keys are scripted");
    impl_->advance_to(impl_->keys.front().t_us);
  }
  int code = impl_->keys.front().code;
  impl_->keys.pop_front();
  return code;
}

DateTime VirtualPlatform::now() {
  const DateTime& s = impl_->start;
  const int64_t day_cs = 24LL * 3600 * 100;
  int64_t cs = ((s.hour * 60LL + s.minute) * 60 + s.second) * 100 + s.hundredths +
               impl_->now_us / 10'000;
  int64_t days = days_from_civil(s.year, s.month, s.day) + cs / day_cs;
  cs %= day_cs;
  DateTime t;
  civil_from_days(days, t.year, t.month, t.day);
  t.hundredths = static_cast<int>(cs % 100);
  int64_t secs = cs / 100;
  t.second = static_cast<int>(secs % 60);
  t.minute = static_cast<int>(secs / 60 % 60);
  t.hour = static_cast<int>(secs / 3600);
  return t;
}

int64_t VirtualPlatform::monotonic_us() { return impl_->now_us; }

SerialPort& VirtualPlatform::serial() { return impl_->serial; }
SerialTimers& VirtualPlatform::timers() { return impl_->serial; }

void VirtualPlatform::idle(int64_t deadline_us) { wait(deadline_us, true); }

void VirtualPlatform::idle_ignoring_keys(int64_t deadline_us) { wait(deadline_us, false); }

void VirtualPlatform::wait(int64_t deadline_us, bool waiting_key_ends_it) {
  Impl& im = *impl_;
  im.serial.service();
  if ((waiting_key_ends_it && key_waiting()) || termination_requested()) return;
  if (deadline_us <= im.now_us) return;
  int64_t next = std::min(deadline_us, im.stop_us);
  // A key that is already waiting does not end a wait that ignores keys; one still to come
  // is no reason to wake either, but it keeps the clock from jumping past it needlessly.
  for (const auto& k : im.keys) {
    if (k.t_us > im.now_us) {
      next = std::min(next, k.t_us);
      break;
    }
  }
  next = std::min(next, im.serial.next_event_us());
  if (next == INT64_MAX) {
    throw std::logic_error("idle: no deadline and nothing will ever happen");
  }
  im.advance_to(next);
}

bool VirtualPlatform::termination_requested() { return impl_->now_us >= impl_->stop_us; }

}  // namespace zeltra
