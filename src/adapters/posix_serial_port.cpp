#include "adapters/posix_serial_port.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/clock.h"

namespace zeltra {

namespace {

constexpr int64_t kRetryUs = 1'000'000;
constexpr const char* kLockDir = "/run/lock";

bool speed_of(long baud, speed_t& out) {
  static constexpr std::pair<long, speed_t> kRates[] = {
      {110, B110},     {150, B150},     {300, B300},     {600, B600},
      {1200, B1200},   {2400, B2400},   {4800, B4800},   {9600, B9600},
      {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
  };
  for (const auto& [rate, speed] : kRates) {
    if (rate == baud) {
      out = speed;
      return true;
    }
  }
  return false;
}

std::string device_for(int com_index) {
  const std::string name = "ZELTRA_COM" + std::to_string(com_index + 1);
  if (const char* v = std::getenv(name.c_str()); v != nullptr && *v != '\0') return v;
  return "/dev/ttyS" + std::to_string(com_index);
}

// UUCP-style lock name of a device: its real path below /dev with '/' as '_'
// (/dev/ttyUSB0 -> LCK..ttyUSB0, /dev/pts/3 -> LCK..pts_3).
std::string lock_file_for(const std::string& path) {
  std::string real = path;
  if (char* r = ::realpath(path.c_str(), nullptr); r != nullptr) {
    real = r;
    std::free(r);
  }
  if (real.rfind("/dev/", 0) == 0) real.erase(0, 5);
  while (!real.empty() && real.front() == '/') real.erase(0, 1);
  std::replace(real.begin(), real.end(), '/', '_');
  return std::string(kLockDir) + "/LCK.." + real;
}

bool process_alive(pid_t pid) {
  return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// Takes the lock file. 1 taken, 0 skipped (directory not writable), -1 held by a live process.
int take_lock_file(const std::string& lock) {
  if (::access(kLockDir, W_OK) != 0) return 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      char buf[16];
      int n = std::snprintf(buf, sizeof buf, "%10d\n", static_cast<int>(::getpid()));
      ssize_t w = ::write(fd, buf, static_cast<size_t>(n));
      ::close(fd);
      if (w != n) {
        ::unlink(lock.c_str());
        return 0;
      }
      return 1;
    }
    if (errno != EEXIST) return 0;
    int rfd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    if (rfd < 0) return 0;
    char buf[32] = {};
    ssize_t r = ::read(rfd, buf, sizeof buf - 1);
    ::close(rfd);
    long pid = r > 0 ? std::strtol(buf, nullptr, 10) : 0;
    // Our own pid here is a leftover of an earlier process with that pid: the flock,
    // taken before, already keeps our other port objects off this device.
    if (pid != ::getpid() && process_alive(static_cast<pid_t>(pid))) return -1;
    ::unlink(lock.c_str());  // stale
  }
  return 0;
}

}  // namespace

PosixSerial::PosixSerial(std::function<void(int64_t deadline_us)> idle)
    : idle_(std::move(idle)), timers_(monotonic_us()) {
  if (!idle_) {
    // Without a platform wait: sleep on the device up to the deadline.
    idle_ = [this](int64_t deadline) {
      int64_t ms = std::clamp<int64_t>((deadline - monotonic_us() + 999) / 1000, 0, 100);
      pollfd p{fd_, POLLIN, 0};
      ::poll(&p, fd_ >= 0 ? 1 : 0, static_cast<int>(ms));
    };
  }
}

PosixSerial::~PosixSerial() { release_device(); }

int PosixSerial::open(int com_index) {
  if (open_) close();
  failure_text_.clear();
  if (com_index < 0 || com_index > 3) {
    failure_text_ = "COM" + std::to_string(com_index + 1) + ": no such port (COM1 to COM4)";
    return serial_status::kPortRange;
  }
  path_ = device_for(com_index);
  int status = open_device(true);
  if (status != serial_status::kOk) {
    path_.clear();
    return status;
  }
  com_ = com_index;
  open_ = true;
  discard_ = false;
  hold_ = false;
  rts_ = true;
  rx_.clear();
  tx_.clear();
  next_retry_us_ = INT64_MAX;
  return serial_status::kOk;
}

int PosixSerial::open_device(bool first_open) {
  auto fail = [&](int status, const std::string& why) {
    if (first_open) failure_text_ = path_ + ": " + why;
    release_device();
    return status;
  };
  fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    int e = errno;
    int status = e == EBUSY ? serial_status::kNoFreeSlot : serial_status::kNoDevice;
    return fail(status, std::strerror(e));
  }
  if (!::isatty(fd_)) return fail(serial_status::kNoDevice, "not a terminal device");
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    if (e == EWOULDBLOCK) return fail(serial_status::kNoFreeSlot, "in use by another program");
    return fail(serial_status::kNoDevice, std::strerror(e));
  }
  lock_path_ = lock_file_for(path_);
  int lock = take_lock_file(lock_path_);
  if (lock < 0) {
    lock_path_.clear();
    return fail(serial_status::kNoFreeSlot, "locked by another program (" +
                                                lock_file_for(path_) + ")");
  }
  if (lock == 0) lock_path_.clear();
  if (::ioctl(fd_, TIOCEXCL) != 0) {
    return fail(serial_status::kNoDevice, std::strerror(errno));
  }
  exclusive_ = true;

  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return fail(serial_status::kNoDevice, std::strerror(errno));
  ::cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  // Bytes with a parity error are delivered as they came.
  t.c_iflag &= ~(IGNPAR | INPCK | PARMRK | IXON | IXOFF);
  // With O_NONBLOCK, VMIN 1 makes an empty read answer EAGAIN and a hang-up answer 0.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  ::tcsetattr(fd_, TCSANOW, &t);

  serial_struct ss{};
  if (::ioctl(fd_, TIOCGSERIAL, &ss) == 0) {
    ss.flags |= ASYNC_LOW_LATENCY;
    ::ioctl(fd_, TIOCSSERIAL, &ss);  // refused by some drivers: carry on
  }
  int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd_, TIOCMBIS, &lines);  // ENOTTY on a pseudo-terminal

  if (first_open) {
    if (apply_settings(settings_) != serial_status::kOk) {
      return fail(serial_status::kNoDevice, "cannot set the line parameters");
    }
  } else {
    apply_settings(settings_);
    set_rts(rts_);
  }
  ::tcflush(fd_, TCIOFLUSH);
  return serial_status::kOk;
}

void PosixSerial::release_device() {
  if (fd_ >= 0) {
    // Only our own exclusive mode: clearing it after a refused open would open the port
    // of the program that holds it to everybody.
    if (exclusive_) ::ioctl(fd_, TIOCNXCL);
    exclusive_ = false;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }
  if (!lock_path_.empty()) {
    ::unlink(lock_path_.c_str());
    lock_path_.clear();
  }
}

void PosixSerial::close() {
  release_device();
  open_ = false;
  com_ = -1;
  path_.clear();
  rx_.clear();
  tx_.clear();
  discard_ = false;
  hold_ = false;
  next_retry_us_ = INT64_MAX;
}

void PosixSerial::lose_device() {
  release_device();
  tx_.clear();
  next_retry_us_ = monotonic_us() + kRetryUs;
}

void PosixSerial::try_reopen(int64_t now) {
  if (now < next_retry_us_) return;
  if (open_device(false) == serial_status::kOk) {
    next_retry_us_ = INT64_MAX;
  } else {
    next_retry_us_ = now + kRetryUs;
  }
}

int PosixSerial::apply_settings(const LineSettings& s) {
  speed_t speed{};
  if (!speed_of(s.baud, speed)) return serial_status::kBadRate;
  if (s.data_bits != 7 && s.data_bits != 8) return serial_status::kBadRate;
  if (s.stop_bits != 1 && s.stop_bits != 2) return serial_status::kBadRate;
  if (fd_ < 0) {
    settings_ = s;  // applied when the device is (back) open
    return serial_status::kOk;
  }
  termios old{};
  if (::tcgetattr(fd_, &old) != 0) return serial_status::kBadRate;
  termios t = old;
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
  t.c_cflag |= s.data_bits == 7 ? CS7 : CS8;
  if (s.stop_bits == 2) t.c_cflag |= CSTOPB;
  if (s.parity != Parity::None) t.c_cflag |= PARENB;
  if (s.parity == Parity::Odd) t.c_cflag |= PARODD;
  t.c_iflag &= ~(IGNPAR | INPCK | PARMRK);
  ::cfsetispeed(&t, speed);
  ::cfsetospeed(&t, speed);
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) {
    // A pseudo-terminal forces CS8 and clears PARENB; glibc then reports EINVAL although
    // the rate, the stop bits and PARODD were applied. Accept exactly that case.
    termios now{};
    bool applied = errno == EINVAL && ::tcgetattr(fd_, &now) == 0 &&
                   ::cfgetospeed(&now) == speed &&
                   (now.c_cflag & CSTOPB) == (t.c_cflag & CSTOPB) &&
                   (now.c_cflag & PARODD) == (t.c_cflag & PARODD);
    if (!applied) {
      ::tcsetattr(fd_, TCSANOW, &old);
      return serial_status::kBadRate;
    }
  }
  settings_ = s;
  return serial_status::kOk;
}

int PosixSerial::set_line_parameters(const LineSettings& settings) {
  service();
  return apply_settings(settings);
}

int PosixSerial::set_baud_rate(long baud) {
  service();
  LineSettings s = settings_;
  s.baud = baud;
  return apply_settings(s);
}

int PosixSerial::set_parity(Parity parity) {
  service();
  LineSettings s = settings_;
  s.parity = parity;
  return apply_settings(s);
}

void PosixSerial::install_receive_notification(ReceiveNotify notify) {
  service();
  notify_ = std::move(notify);
}

int PosixSerial::read_byte() {
  service();
  if (rx_.empty()) return serial_status::kEmpty;
  int b = rx_.front();
  rx_.pop_front();
  return b;
}

void PosixSerial::flush_receive() {
  service();
  rx_.clear();
  if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);
}

void PosixSerial::flush_transmit() {
  service();
  tx_.clear();
}

void PosixSerial::receive_discard(bool on) {
  service();
  discard_ = on;
}

void PosixSerial::transmit_hold(bool hold) {
  service();
  hold_ = hold;
  if (!hold_) push_output();
}

void PosixSerial::set_rts(bool raised) {
  if (in_service_ == 0) service();
  rts_ = raised;
  if (fd_ < 0) return;
  int bits = TIOCM_RTS;
  ::ioctl(fd_, raised ? TIOCMBIS : TIOCMBIC, &bits);  // ENOTTY on a pseudo-terminal
}

void PosixSerial::write(const uint8_t* data, std::size_t length) {
  service();
  if (!open_ || data == nullptr) return;
  for (std::size_t i = 0; i < length; ++i) {
    while (tx_.size() >= kQueueSize) {
      if (hold_ || fd_ < 0) return;  // nothing will drain it: the rest is dropped
      push_output();
      if (tx_.size() < kQueueSize) break;
      wait_until(monotonic_us() + 2'000, POLLOUT);
      service();
      if (!open_) return;
    }
    if (fd_ < 0) return;
    tx_.push_back(data[i]);
  }
  if (!hold_) push_output();
}

bool PosixSerial::transmitter_empty() {
  service();
  if (fd_ < 0) return true;  // a lost device holds nothing that could still leave
  if (!tx_.empty()) return false;
  int pending = 0;
  if (::ioctl(fd_, TIOCOUTQ, &pending) == 0 && pending > 0) return false;
  unsigned int lsr = 0;
  if (::ioctl(fd_, TIOCSERGETLSR, &lsr) == 0) return (lsr & TIOCSER_TEMT) != 0;
  return true;
}

int PosixSerial::start_countdown(int32_t* count, TimerNotify notify) {
  service();
  return timers_.start(count, std::move(notify));
}

int PosixSerial::start_countdown(int32_t* count) {
  service();
  return timers_.start(count, {});
}

void PosixSerial::cancel_timer(int handle) {
  service();
  timers_.cancel(handle);
}

void PosixSerial::release_timers() {
  service();
  timers_.release_all();
}

void PosixSerial::wait_ticks(int n) {
  service();
  if (n <= 0) return;
  const int64_t target = timers_.tick_index_at(monotonic_us()) + n;
  for (;;) {
    int64_t now = monotonic_us();
    if (timers_.tick_index_at(now) >= target) break;
    wait_until(timers_.tick_time_us(target), POLLIN);
    service();
  }
}

void PosixSerial::wait_until(int64_t deadline_us, short events) {
  const int64_t before = monotonic_us();
  idle_(deadline_us);
  const int64_t after = monotonic_us();
  if (after >= deadline_us || after - before >= 500) return;
  // The platform's wait came back at once (a key is waiting, or the program is ending),
  // but this wait is the service's own: sleep on the device rather than spin.
  int64_t ms = std::clamp<int64_t>((deadline_us - after + 999) / 1000, 0, 100);
  pollfd p{fd_, events, 0};
  ::poll(&p, fd_ >= 0 ? 1 : 0, static_cast<int>(ms));
}

void PosixSerial::read_input() {
  if (fd_ < 0) return;
  uint8_t buf[256];
  for (;;) {
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
      for (ssize_t i = 0; i < n; ++i) {
        uint8_t b = buf[i];
        int answer = notify_ ? notify_(com_, b) : 0;
        if (!discard_ && answer == 0 && rx_.size() < kQueueSize) rx_.push_back(b);
      }
      if (fd_ < 0) return;  // a notification closed the port
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (errno == EINTR) continue;
      return;
    }
    if (n < 0 && errno != EIO) return;
    // 0 or EIO: the device may have gone; poll tells.
    pollfd pfd{fd_, POLLIN, 0};
    if (n < 0 || (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)))) {
      lose_device();
    }
    return;
  }
}

void PosixSerial::push_output() {
  if (fd_ < 0) {
    tx_.clear();
    return;
  }
  if (hold_) return;
  uint8_t buf[256];
  while (!tx_.empty()) {
    std::size_t n = std::min(tx_.size(), sizeof buf);
    std::copy_n(tx_.begin(), n, buf);
    ssize_t w = ::write(fd_, buf, n);
    if (w > 0) {
      tx_.erase(tx_.begin(), tx_.begin() + w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) return;
    if (w < 0 && (errno == EIO || errno == ENXIO || errno == EBADF)) lose_device();
    return;
  }
}

void PosixSerial::service() {
  if (in_service_ > 0) return;  // a notification called back in
  ++in_service_;
  if (open_) {
    if (fd_ < 0) try_reopen(monotonic_us());
    read_input();
    push_output();
  }
  timers_.run_until(monotonic_us());
  --in_service_;
}

int64_t PosixSerial::next_tick_due_us() const {
  int64_t due = timers_.next_tick_due_us();
  if (open_ && fd_ < 0) due = std::min(due, next_retry_us_);
  return due;
}

}  // namespace zeltra
