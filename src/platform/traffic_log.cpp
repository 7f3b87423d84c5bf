#include "platform/traffic_log.h"

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/traffic_text.h"

namespace zeltra {

namespace {
constexpr std::size_t kKeptCapacity = 64;  // records
}  // namespace

struct TrafficLog::Shared {
  Shared(std::string p, std::size_t rotate) : path(std::move(p)), rotate_bytes(rotate) {}

  void run();
  void write_batch(const std::vector<TrafficRecord>& batch, std::size_t dropped);
  void write_text(const std::string& text);
  void rotate();

  const std::string path;
  const std::size_t rotate_bytes;
  // Only the writer thread touches the file once it runs.
  std::FILE* file = nullptr;
  std::size_t file_bytes = 0;
  // Only a plain file is rotated: renaming a device or a pipe (ZELTRA_TRAFFIC_LOG=/dev/null,
  // run as root) would move the node itself and leave a plain file in its place.
  bool rotates = false;

  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable written;
  std::vector<TrafficRecord> queue;
  std::size_t queued_bytes = 0;
  std::size_t dropped = 0;  // since the last line that reported it
  std::size_t dropped_total = 0;
  uint64_t added = 0;
  uint64_t done = 0;
  bool stop = false;
  bool finished = false;
};

TrafficLog::TrafficLog(const std::string& path, std::size_t rotate_bytes)
    : shared_(std::make_shared<Shared>(path, rotate_bytes)) {
  Shared& s = *shared_;
  s.file = std::fopen(path.c_str(), "ae");
  if (s.file == nullptr) {
    open_errno_ = errno;
    return;
  }
  opened_ = true;
  struct stat st {};
  if (fstat(fileno(s.file), &st) == 0 && S_ISREG(st.st_mode)) {
    s.rotates = true;
    s.file_bytes = static_cast<std::size_t>(st.st_size);
  }
  // The writer takes no signals: they belong to the main loop, and a pipe whose reader
  // has gone makes write() fail instead of ending the program.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  std::thread([keep = shared_] { keep->run(); }).detach();
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

TrafficLog::~TrafficLog() {
  if (!opened_) return;
  Shared& s = *shared_;
  std::unique_lock<std::mutex> lock(s.mutex);
  s.stop = true;
  s.wake.notify_one();
  // A writer stuck on a dead disk is left to itself; it owns what it still uses.
  s.written.wait_for(lock, std::chrono::milliseconds(kCloseWaitMs), [&] { return s.finished; });
}

void TrafficLog::add(TrafficRecord&& record) {
  if (!opened_) return;
  Shared& s = *shared_;
  bool was_empty;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.added;
    if (s.queued_bytes + record.bytes.size() > kQueueBytes) {
      ++s.dropped;
      ++s.dropped_total;
      ++s.done;
      return;
    }
    was_empty = s.queue.empty();
    s.queued_bytes += record.bytes.size();
    s.queue.push_back(std::move(record));
  }
  // A writer that has work queued is awake already.
  if (was_empty) s.wake.notify_one();
}

void TrafficLog::flush() {
  if (!opened_) return;
  Shared& s = *shared_;
  std::unique_lock<std::mutex> lock(s.mutex);
  const uint64_t target = s.added;
  s.written.wait(lock, [&] { return s.done >= target; });
}

std::size_t TrafficLog::records_dropped() const {
  if (!opened_) return 0;
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->dropped_total;
}

void TrafficLog::Shared::run() {
  std::vector<TrafficRecord> batch;
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    wake.wait(lock, [&] { return stop || !queue.empty() || dropped != 0; });
    if (queue.empty() && dropped == 0) break;
    batch.swap(queue);
    queued_bytes = 0;
    const std::size_t lost = std::exchange(dropped, 0);
    lock.unlock();
    write_batch(batch, lost);
    const uint64_t n = batch.size();
    batch.clear();
    // A burst leaves no lasting high-water mark: the vector goes back to the caller's queue.
    if (batch.capacity() > kKeptCapacity) std::vector<TrafficRecord>().swap(batch);
    lock.lock();
    done += n;
    written.notify_all();
  }
  if (file != nullptr) std::fclose(file);
  file = nullptr;
  finished = true;
  written.notify_all();
}

void TrafficLog::Shared::write_batch(const std::vector<TrafficRecord>& batch, std::size_t lost) {
  if (lost != 0) {
    write_text(traffic_line(unix_ms_now(), traffic_word(TrafficKind::Event),
                            std::to_string(lost) + " records dropped: the log could not keep up"));
  }
  for (const TrafficRecord& r : batch) {
    write_text(traffic_line(r.unix_ms, traffic_word(r.kind), r.bytes));
  }
  if (file != nullptr) std::fflush(file);
}

void TrafficLog::Shared::write_text(const std::string& text) {
  if (rotates && file != nullptr && file_bytes > 0 && file_bytes + text.size() > rotate_bytes)
    rotate();
  if (file == nullptr) return;
  file_bytes += std::fwrite(text.data(), 1, text.size(), file);
}

void TrafficLog::Shared::rotate() {
  std::fclose(file);
  const std::string old = path + ".1";
  std::rename(path.c_str(), old.c_str());
  // Truncated, not appended: should the rename have failed, the file still stays bounded.
  // Should it not open again, the log ends here.
  file = std::fopen(path.c_str(), "we");
  file_bytes = 0;
}

}  // namespace zeltra
