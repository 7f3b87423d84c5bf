#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zeltra {

// Hands event messages to syslog(3) (identity "zeltra") from a thread of its own, so the
// main loop never waits for the log socket: not when it is gone, nor when it is full or
// nobody reads it. post() only queues; a message that finds the queue full is dropped and
// counted.
class EventJournal {
 public:
  static constexpr std::size_t kQueueMessages = 256;
  // How long closing waits for a writer stuck on a full socket before it leaves it behind.
  static constexpr int kCloseWaitMs = 1000;

  // `facility` is one of syslog's LOG_* facility values.
  explicit EventJournal(int facility, std::size_t capacity = kQueueMessages);
  ~EventJournal();  // sends what is queued (waiting at most kCloseWaitMs), then closes
  EventJournal(const EventJournal&) = delete;
  EventJournal& operator=(const EventJournal&) = delete;

  // `priority` is one of syslog's LOG_* levels.
  void post(int priority, std::string text);
  // Messages dropped so far because the queue was full.
  uint64_t dropped() const;
  // Returns when every message posted so far has been handed to syslog(3).
  void flush();

  struct Shared;  // the queue, shared with the writer thread

 private:
  std::shared_ptr<Shared> shared_;
};

// The LOG_* value of a facility by its name ("local0" … "local7", "user", "daemon"); -1 for
// any other name.
int syslog_facility_named(std::string_view name);

}  // namespace zeltra
