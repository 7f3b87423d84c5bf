#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "platform/traffic_lines.h"

namespace zeltra {

// Appends traffic records to a file from a thread of its own, so that a slow disk never
// holds up the caller: add() only queues. When the writer falls more than kQueueBytes
// behind, records are dropped and a line says how many. At `rotate_bytes` the file becomes
// FILE.1 (replacing the old one) and a new FILE is started; a FILE that is not a plain file
// (a device, a pipe) is written to as it is and never rotated.
class TrafficLog {
 public:
  static constexpr std::size_t kRotateBytes = 10u << 20;
  static constexpr std::size_t kQueueBytes = 1u << 20;
  // How long closing waits for a writer that is stuck (a disk that has stopped answering)
  // before it leaves it behind.
  static constexpr int kCloseWaitMs = 2000;

  explicit TrafficLog(const std::string& path, std::size_t rotate_bytes = kRotateBytes);
  ~TrafficLog();  // writes what is queued, then closes
  TrafficLog(const TrafficLog&) = delete;
  TrafficLog& operator=(const TrafficLog&) = delete;

  // False when the file could not be opened (errno_at_open() says why); add() then drops.
  bool is_open() const { return opened_; }
  int errno_at_open() const { return open_errno_; }

  void add(TrafficRecord&& record);
  // Returns when everything added so far is in the file.
  void flush();
  std::size_t records_dropped() const;

  struct Shared;  // the queue and the file, shared with the writer thread

 private:
  bool opened_ = false;
  int open_errno_ = 0;
  std::shared_ptr<Shared> shared_;
};

}  // namespace zeltra
