#include "adapters/posix_serial_port.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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
// Linux's Unix 98 pseudo-terminal slaves (/dev/pts/N).
constexpr unsigned kPtySlaveFirstMajor = 136;
constexpr unsigned kPtySlaveLastMajor = 143;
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

// The fix for a device this user may not open: its group (dialout on Debian) gives access
// from the next login on.
std::string permission_fix(const std::string& path) {
  std::string name = "dialout";
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && st.st_gid != 0) {
    if (const struct group* g = ::getgrgid(st.st_gid); g != nullptr) name = g->gr_name;
  }
  return "permission denied; add the user to the " + name + " group and log in again";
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

std::string device_access_problem(int com_index) {
  if (com_index < 0 || com_index > 3) return {};
  const std::string path = device_for(com_index);
  if (::access(path.c_str(), F_OK) != 0) return {};
  if (::access(path.c_str(), R_OK | W_OK) == 0) return {};
  if (errno != EACCES && errno != EPERM) return {};
  return path + ": " + permission_fix(path);
}

PosixSerialDevice::~PosixSerialDevice() { release_device(); }

int PosixSerialDevice::open(int com_index, const LineSettings& settings,
                            std::string& failure_text) {
  if (open_) close();
  path_ = device_for(com_index);
  settings_ = settings;
  int status = open_device(true, &failure_text);
  if (status != serial_status::kOk) {
    path_.clear();
    return status;
  }
  open_ = true;
  rts_ = true;
  next_retry_us_ = INT64_MAX;
  return serial_status::kOk;
}

namespace {

// A USB adapter holds short replies for its latency timer (16 ms on an FTDI), far longer
// than a reply takes on the line: low-latency mode passes every byte on at once, as serial
// libraries ask for. A device without it (a pseudo-terminal, a remote port) or a driver
// that refuses is used as it is. True when the mode is on.
bool ask_low_latency(int fd) {
  serial_struct ss{};
  if (::ioctl(fd, TIOCGSERIAL, &ss) != 0) return false;
  if ((ss.flags & ASYNC_LOW_LATENCY) == 0) {
    ss.flags |= ASYNC_LOW_LATENCY;
    if (::ioctl(fd, TIOCSSERIAL, &ss) != 0 || ::ioctl(fd, TIOCGSERIAL, &ss) != 0) return false;
  }
  return (ss.flags & ASYNC_LOW_LATENCY) != 0;
}

}  // namespace

int PosixSerialDevice::open_device(bool first_open, std::string* failure_text) {
  auto fail = [&](int status, const std::string& why) {
    if (failure_text != nullptr) *failure_text = path_ + ": " + why;
    release_device();
    return status;
  };
  fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    int e = errno;
    if (e == EACCES || e == EPERM) return fail(serial_status::kNoAccess, permission_fix(path_));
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

  low_latency_ = ask_low_latency(fd_);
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
  note_what_the_path_names();
  return serial_status::kOk;
}

void PosixSerialDevice::note_what_the_path_names() {
  struct stat dev {};
  pseudo_terminal_ = ::fstat(fd_, &dev) == 0 && S_ISCHR(dev.st_mode) &&
                     major(dev.st_rdev) >= kPtySlaveFirstMajor &&
                     major(dev.st_rdev) <= kPtySlaveLastMajor;
  struct stat link {};
  path_is_link_ = ::lstat(path_.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  link_inode_ = path_is_link_ ? link.st_ino : 0;
  link_changed_ = path_is_link_ ? link.st_ctim : timespec{};
}

// A device that went away comes back at its path (a USB adapter plugged in again). A
// pseudo-terminal does not: its number is handed to the next program that opens one, so
// the old path would lead into somebody else's terminal. It is opened again only through a
// link made anew since (a bridge such as socat started again).
bool PosixSerialDevice::may_reopen() const {
  if (!pseudo_terminal_) return true;
  if (!path_is_link_) return false;
  struct stat link {};
  if (::lstat(path_.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return false;
  return link.st_ino != link_inode_ || link.st_ctim.tv_sec != link_changed_.tv_sec ||
         link.st_ctim.tv_nsec != link_changed_.tv_nsec;
}

void PosixSerialDevice::release_device() {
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

void PosixSerialDevice::close() {
  release_device();
  open_ = false;
  path_.clear();
  next_retry_us_ = INT64_MAX;
}

void PosixSerialDevice::lose_device(const std::string& reason) {
  release_device();
  next_retry_us_ = monotonic_us() + kRetryUs;
  if (port_notify_) port_notify_(false, reason);
}

void PosixSerialDevice::try_reopen(int64_t now) {
  if (now < next_retry_us_) return;
  if (may_reopen() && open_device(false, nullptr) == serial_status::kOk) {
    next_retry_us_ = INT64_MAX;
    if (port_notify_) port_notify_(true, {});
  } else {
    next_retry_us_ = now + kRetryUs;
  }
}

void PosixSerialDevice::advance(int64_t) {
  if (device_lost()) try_reopen(monotonic_us());
}

int PosixSerialDevice::apply_settings(const LineSettings& s) {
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

int PosixSerialDevice::configure(const LineSettings& settings) { return apply_settings(settings); }

void PosixSerialDevice::set_rts(bool raised) {
  rts_ = raised;
  if (fd_ < 0) return;
  int bits = TIOCM_RTS;
  ::ioctl(fd_, raised ? TIOCMBIS : TIOCMBIC, &bits);  // ENOTTY on a pseudo-terminal
}

void PosixSerialDevice::discard_input() {
  if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);
}

bool PosixSerialDevice::drained() {
  if (fd_ < 0) return true;
  int pending = 0;
  if (::ioctl(fd_, TIOCOUTQ, &pending) == 0 && pending > 0) return false;
  unsigned int lsr = 0;
  if (::ioctl(fd_, TIOCSERGETLSR, &lsr) == 0) return (lsr & TIOCSER_TEMT) != 0;
  return true;
}

void PosixSerialDevice::wait_briefly(int64_t now_us, int64_t deadline_us, bool for_output) {
  int64_t ms = std::clamp<int64_t>((deadline_us - now_us + 999) / 1000, 0, 100);
  pollfd p{fd_, static_cast<short>(for_output ? POLLOUT : POLLIN), 0};
  ::poll(&p, fd_ >= 0 ? 1 : 0, static_cast<int>(ms));
}

std::size_t PosixSerialDevice::read(uint8_t* buffer, std::size_t n) {
  while (fd_ >= 0) {
    ssize_t got = ::read(fd_, buffer, n);
    if (got > 0) return static_cast<std::size_t>(got);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return 0;
    if (got < 0 && errno != EIO) return 0;
    // 0 or EIO: the device may have gone; poll tells.
    pollfd pfd{fd_, POLLIN, 0};
    if (got < 0) {
      lose_device(std::strerror(errno));
    } else if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))) {
      lose_device("hang-up (the device went away)");
    }
    return 0;
  }
  return 0;
}

std::size_t PosixSerialDevice::write(const uint8_t* data, std::size_t n) {
  std::size_t done = 0;
  while (fd_ >= 0 && done < n) {
    ssize_t w = ::write(fd_, data + done, n - done);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EIO || errno == ENXIO || errno == EBADF)) lose_device(std::strerror(errno));
    break;  // EAGAIN: the rest waits for room
  }
  return done;
}

}  // namespace zeltra
