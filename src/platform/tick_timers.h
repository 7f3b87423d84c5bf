#pragma once
#include <cstdint>
#include <vector>

#include "platform/serial.h"

namespace zeltra {

// Countdown timers on the 18.2-per-second system tick, shared by the serial services.
// Ticks are counted from a fixed origin of a monotonic clock (tick k falls at
// origin + k * 1e6 / 18.2 us), so they never drift however late they are run.
class TickTimers {
 public:
  explicit TickTimers(int64_t origin_us = 0) : origin_us_(origin_us) {}

  // Monotonic time of tick k.
  int64_t tick_time_us(int64_t k) const;
  // Index of the last tick that falls at or before t_us.
  int64_t tick_index_at(int64_t t_us) const;

  // Starts a countdown on *count; notify (may be empty) runs once when it reaches 0. The
  // first decrement comes at the next tick after the last one run, so call run_until(now)
  // first. Returns the handle (> 0).
  int start(int32_t* count, SerialTimers::TimerNotify notify);
  void cancel(int handle);
  void release_all();
  bool running() const { return active_ > 0; }

  // Runs every tick due at or before now_us, one at a time: a catch-up of several ticks
  // decrements by each. Notifications may start or cancel timers.
  void run_until(int64_t now_us);
  // Runs exactly the next tick if it is due at or before now_us; false when none was due.
  bool run_next_tick(int64_t now_us);
  // Time of the next tick a running timer needs (INT64_MAX when none runs).
  int64_t next_tick_due_us() const;
  // Time of the tick at which the first running countdown reaches 0 (INT64_MAX when none
  // runs): the only one that needs a wake. The ticks before it only count down, and
  // run_until runs them in order whenever it next runs.
  int64_t next_expiry_us() const;
  // Index of the last tick run (or skipped while no timer ran).
  int64_t last_tick() const { return last_tick_; }

 private:
  struct Timer {
    int handle;
    int32_t* count;
    SerialTimers::TimerNotify notify;
    bool live;
  };
  void tick();
  void compact();

  int64_t origin_us_;
  int64_t last_tick_ = 0;
  int next_handle_ = 1;
  int active_ = 0;
  int depth_ = 0;  // >0 while a tick walks the list
  std::vector<Timer> timers_;
};

}  // namespace zeltra
