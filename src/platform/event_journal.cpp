#include "platform/event_journal.h"

#include <signal.h>
#include <syslog.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace zeltra {

struct EventJournal::Shared {
  struct Message {
    int priority;
    std::string text;
  };

  explicit Shared(std::size_t c) : capacity(c) {}
  void run(int facility);

  const std::size_t capacity;
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable sent;
  std::deque<Message> queue;
  uint64_t posted = 0;
  uint64_t handed = 0;  // to syslog(3), or dropped
  uint64_t dropped = 0;
  bool stop = false;
  bool finished = false;
};

EventJournal::EventJournal(int facility, std::size_t capacity)
    : shared_(std::make_shared<Shared>(capacity)) {
  // The writer takes no signals: they belong to the main loop.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  std::thread([keep = shared_, facility] { keep->run(facility); }).detach();
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

EventJournal::~EventJournal() {
  Shared& s = *shared_;
  std::unique_lock<std::mutex> lock(s.mutex);
  s.stop = true;
  s.wake.notify_one();
  // A writer blocked on a socket that nobody reads is left to itself; it owns what it uses.
  s.sent.wait_for(lock, std::chrono::milliseconds(kCloseWaitMs), [&] { return s.finished; });
}

void EventJournal::post(int priority, std::string text) {
  Shared& s = *shared_;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.posted;
    if (s.queue.size() >= s.capacity) {
      ++s.dropped;
      ++s.handed;
      return;
    }
    s.queue.push_back({priority, std::move(text)});
  }
  s.wake.notify_one();
}

uint64_t EventJournal::dropped() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->dropped;
}

void EventJournal::flush() {
  Shared& s = *shared_;
  std::unique_lock<std::mutex> lock(s.mutex);
  const uint64_t target = s.posted;
  s.sent.wait(lock, [&] { return s.handed >= target; });
}

void EventJournal::Shared::run(int facility) {
  // LOG_NDELAY connects now, so the first event does not wait for the connection; without
  // LOG_CONS a missing log socket loses the message rather than writing to the console.
  openlog("zeltra", LOG_PID | LOG_NDELAY, facility);
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    wake.wait(lock, [&] { return stop || !queue.empty(); });
    if (queue.empty()) break;
    Message m = std::move(queue.front());
    queue.pop_front();
    lock.unlock();
    syslog(m.priority, "%s", m.text.c_str());
    lock.lock();
    ++handed;
    sent.notify_all();
  }
  closelog();
  finished = true;
  sent.notify_all();
}

int syslog_facility_named(std::string_view name) {
  static constexpr std::pair<std::string_view, int> kFacilities[] = {
      {"local0", LOG_LOCAL0}, {"local1", LOG_LOCAL1}, {"local2", LOG_LOCAL2},
      {"local3", LOG_LOCAL3}, {"local4", LOG_LOCAL4}, {"local5", LOG_LOCAL5},
      {"local6", LOG_LOCAL6}, {"local7", LOG_LOCAL7}, {"user", LOG_USER},
      {"daemon", LOG_DAEMON},
  };
  for (const auto& [n, value] : kFacilities)
    if (n == name) return value;
  return -1;
}

}  // namespace zeltra
