#include "platform/tick_timers.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace zeltra {

namespace {
// 18.2 ticks per second: tick k at k * 10'000'000 / 182 us.
constexpr int64_t kNum = 10'000'000;
constexpr int64_t kDen = 182;
}  // namespace

int64_t TickTimers::tick_time_us(int64_t k) const {
  // Rounded up so that tick_index_at(tick_time_us(k)) == k.
  return origin_us_ + (k * kNum + kDen - 1) / kDen;
}

int64_t TickTimers::tick_index_at(int64_t t_us) const {
  if (t_us <= origin_us_) return 0;
  int64_t d = t_us - origin_us_;
  // d * 182 fits comfortably: d would have to exceed 1.4 thousand years to overflow.
  return d * kDen / kNum;
}

int TickTimers::start(int32_t* count, SerialTimers::TimerNotify notify) {
  int handle = next_handle_;
  next_handle_ = next_handle_ == INT_MAX ? 1 : next_handle_ + 1;
  timers_.push_back(Timer{handle, count, std::move(notify), true});
  ++active_;
  return handle;
}

void TickTimers::cancel(int handle) {
  for (auto& t : timers_) {
    if (t.live && t.handle == handle) {
      t.live = false;
      --active_;
    }
  }
  compact();
}

void TickTimers::release_all() {
  for (auto& t : timers_) t.live = false;
  active_ = 0;
  compact();
}

void TickTimers::compact() {
  if (depth_ > 0) return;  // the walking tick compacts when it is done
  std::erase_if(timers_, [](const Timer& t) { return !t.live; });
}

void TickTimers::tick() {
  ++depth_;
  // Timers started by a notification join from the next tick on; index walk because
  // push_back may reallocate.
  const std::size_t n = timers_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!timers_[i].live) continue;
    int32_t* count = timers_[i].count;
    if (*count > 0) --*count;
    if (*count <= 0) {
      timers_[i].live = false;
      --active_;
      auto notify = std::move(timers_[i].notify);
      if (notify) notify(timers_[i].handle);
    }
  }
  --depth_;
  compact();
}

bool TickTimers::run_next_tick(int64_t now_us) {
  if (!running()) {
    last_tick_ = std::max(last_tick_, tick_index_at(now_us));
    return false;
  }
  if (tick_time_us(last_tick_ + 1) > now_us) return false;
  ++last_tick_;
  tick();
  return true;
}

void TickTimers::run_until(int64_t now_us) {
  while (run_next_tick(now_us)) {
  }
}

int64_t TickTimers::next_expiry_us() const {
  int64_t soonest = INT64_MAX;
  for (const Timer& t : timers_) {
    if (t.live) soonest = std::min<int64_t>(soonest, last_tick_ + std::max<int32_t>(*t.count, 1));
  }
  return soonest == INT64_MAX ? INT64_MAX : tick_time_us(soonest);
}

int64_t TickTimers::next_tick_due_us() const {
  return running() ? tick_time_us(last_tick_ + 1) : INT64_MAX;
}

}  // namespace zeltra
