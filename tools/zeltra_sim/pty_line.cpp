/*
 * Makes a raw pseudo-terminal and reads, from its master side, the line settings a client chose on
 * the slave. open comes first and keeps both descriptors; the destructor closes whichever it got,
 * also when open failed halfway. client_settings asks the terminal anew at each call, so a change
 * by the client shows the next time.
 */
#include "pty_line.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zeltra::sim {

namespace {

// A rate outside the table gives 0, so a caller must check before dividing by it.
long rate_of(speed_t s) {
  switch (s) {
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
  }
}

}  // namespace

PtyLine::~PtyLine() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

bool PtyLine::open(std::string& error) {
  // Non-blocking, so a caller can read until nothing is left without getting stuck.
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    error = std::string("cannot make a pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) {
    error = std::string("ptsname: ") + std::strerror(errno);
    return false;
  }
  slave_path_ = name;
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave_ < 0) {
    error = std::string("cannot open ") + name + ": " + std::strerror(errno);
    return false;
  }
  termios t{};
  // These settings hold until a client sets its own. Raw mode keeps echo and newline translation
  // from altering the bytes.
  if (::tcgetattr(slave_, &t) == 0) {
    ::cfmakeraw(&t);
    t.c_cflag |= CSTOPB | CLOCAL | CREAD;
    ::cfsetispeed(&t, B9600);
    ::cfsetospeed(&t, B9600);
    ::tcsetattr(slave_, TCSANOW, &t);
  }
  return true;
}

LineSettings PtyLine::client_settings(bool assume_none) const {
  LineSettings s;
  termios t{};
  if (::tcgetattr(master_, &t) != 0) return s;
  s.baud = rate_of(::cfgetospeed(&t));
  s.stop_bits = (t.c_cflag & CSTOPB) ? 2 : 1;
  if (t.c_cflag & PARODD) {
    s.parity = Parity::Odd;
    s.data_bits = 7;
  } else if (assume_none) {
    s.parity = Parity::None;
    s.data_bits = 8;
  } else {
    s.parity = Parity::Even;
    s.data_bits = 7;
  }
  return s;
}

}  // namespace zeltra::sim
