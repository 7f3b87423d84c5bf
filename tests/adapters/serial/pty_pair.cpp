/*
 * Gives serial tests a pseudo-terminal as their device, and a service that waits on it. Bytes sent
 * into the master arrive on the slave path that the service opens, and receive() collects what
 * comes back. The master is non-blocking, so both directions wait in poll() for at most 100 ms at
 * a time. service_until() alternates service() with a sleep until the next tick is due, the same
 * sleep that make_service() installs as the idle.
 */
#include "pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "adapters/posix_serial.h"
#include "platform/clock.h"

namespace zeltra::test {

namespace {

// A lock file for this slave's name that another test left in place: the service holds its
// lock while a vanished device is away (the unplug tests), and the freed number is handed to
// the next pseudo-terminal, which the service would then rightly refuse as held.
bool lock_file_exists(const std::string& slave) {
  // For example /dev/pts/5 becomes pts_5, looked up as /run/lock/LCK..pts_5.
  std::string name = slave.rfind("/dev/", 0) == 0 ? slave.substr(5) : slave;
  std::replace(name.begin(), name.end(), '/', '_');
  return ::access(("/run/lock/LCK.." + name).c_str(), F_OK) == 0;
}

}  // namespace

PtyPair::PtyPair() {
  std::vector<int> passed_over;  // kept open while we look, so that each try gets a new number
  for (;;) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
      for (int fd : passed_over) ::close(fd);
      throw std::runtime_error("no pseudo-terminal");
    }
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("ptsname");
    slave_ = name;
    // After 16 names passed over, the next one is taken even if locked, so the search ends. The
    // accepted master is not in the list, so the closing loop below leaves it open.
    if (passed_over.size() >= 16 || !lock_file_exists(slave_)) break;
    passed_over.push_back(master_);
  }
  for (int fd : passed_over) ::close(fd);
}

PtyPair::~PtyPair() { close_master(); }

void PtyPair::close_master() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

void PtyPair::send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
    } else {
      pollfd p{master_, POLLOUT, 0};
      ::poll(&p, 1, 100);
    }
  }
}

std::string PtyPair::receive(std::size_t n, int timeout_ms) {
  std::string got;
  const int64_t end = monotonic_us() + timeout_ms * 1000LL;
  while (got.size() < n) {
    char buf[256];
    ssize_t r = ::read(master_, buf, std::min(sizeof buf, n - got.size()));
    if (r > 0) {
      got.append(buf, static_cast<std::size_t>(r));
      continue;
    }
    int64_t left = end - monotonic_us();
    if (left <= 0) break;
    pollfd p{master_, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left / 1000 + 1, 100)));
  }
  return got;
}

termios PtyPair::master_attr() const {
  termios t{};
  ::tcgetattr(master_, &t);
  return t;
}

namespace {
void poll_idle(SerialService* s, int64_t deadline_us) {
  int64_t due = std::min(deadline_us, s->next_tick_due_us());
  // Rounds up, so that 400 us left waits 1 ms instead of spinning on a zero timeout.
  int64_t wait_ms = std::max<int64_t>(0, (due - monotonic_us() + 999) / 1000);
  pollfd p{s->wait_fd(), POLLIN, 0};
  ::poll(&p, p.fd >= 0 ? 1 : 0, static_cast<int>(std::min<int64_t>(wait_ms, 100)));
}
}  // namespace

std::unique_ptr<SerialService> make_service() {
  // The idle callback is needed before the service exists, so it captures a shared slot that is
  // filled after construction. An idle call before then would dereference null.
  auto holder = std::make_shared<SerialService*>(nullptr);
  auto s = make_posix_serial([holder](int64_t deadline) { poll_idle(*holder, deadline); });
  *holder = s.get();
  return s;
}

bool service_until(SerialService& s, const std::function<bool()>& pred, int timeout_ms) {
  const int64_t end = monotonic_us() + timeout_ms * 1000LL;
  for (;;) {
    // The service and the predicate run before the clock is checked, so even a zero timeout gives
    // one full pass.
    s.service();
    if (pred()) return true;
    if (monotonic_us() >= end) return false;
    poll_idle(&s, std::min(end, monotonic_us() + 20'000));
  }
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  if (const char* v = std::getenv(name)) {
    had_ = true;
    // Copied, because the setenv() below may invalidate the pointer from getenv().
    old_ = v;
  }
  ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (had_) {
    ::setenv(name_.c_str(), old_.c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

}  // namespace zeltra::test
