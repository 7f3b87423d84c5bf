/*
 * Opens serial ports on pseudo-terminals and on paths that are no terminal, and checks the status,
 * the failure text and what is left behind. The ZELTRA_COMn variables point a port index, counted
 * from 0, at the device a test wants. Ownership is tested through the lock file in /run/lock,
 * exclusive mode and holders in this process or a forked one. A refused open must leave the
 * holder's claims as they were, and a closed or dead holder must not keep the port.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pty_pair.h"

namespace zeltra {
namespace {

using test::PtyPair;
using test::ScopedEnv;

// mkdtemp writes the final name over the X's, so the template has to be a writable array. The
// returned string is a copy that outlives it.
std::string temp_dir() {
  char tmpl[] = "/tmp/zeltra-serial-XXXXXX";
  const char* d = ::mkdtemp(tmpl);
  return d ? d : "/tmp";
}

// The UUCP lock file the service uses for a pty slave such as /dev/pts/3: LCK..pts_3.
std::string lock_file_of(const std::string& slave) {
  // Drops the five characters of "/dev/": /dev/pts/3 becomes pts/3, and the loop makes that pts_3.
  // A path shorter than that would make substr throw.
  std::string name = slave.substr(5);
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return "/run/lock/LCK.." + name;
}

// Gives -1 when the file is missing or holds no number, which equals no process id, so a missing
// lock fails the comparisons. %ld skips the padding in front of the number.
long read_pid(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return -1;
  long pid = -1;
  if (std::fscanf(f, "%ld", &pid) != 1) pid = -1;
  std::fclose(f);
  return pid;
}

// The process id is right-aligned in ten characters, then a newline. ASSERT_NE needs a void
// function, and it leaves only this helper, not the calling test.
void write_lock(const std::string& path, long pid) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "%10ld\n", pid);
  std::fclose(f);
}

TEST(PosixSerialOpen, LockFileOfALiveProgramRefusesAStaleOneIsTaken) {
  if (::access("/run/lock", W_OK) != 0) GTEST_SKIP() << "/run/lock not writable";
  PtyPair pty;
  ScopedEnv env("ZELTRA_COM1", pty.slave_path());
  const std::string lock = lock_file_of(pty.slave_path());

  // A real process is needed here: the lock is honoured only while the process id in it belongs to
  // a live program.
  pid_t sleeper = ::fork();
  ASSERT_GE(sleeper, 0);
  // The child must never return into googletest, or the remaining tests would run twice.
  if (sleeper == 0) {
    ::pause();
    ::_exit(0);
  }
  write_lock(lock, sleeper);
  auto s = test::make_service();
  EXPECT_EQ(s->open(0), serial_status::kNoFreeSlot);
  EXPECT_NE(s->open_failure_text().find("locked by another program"), std::string::npos)
      << s->open_failure_text();
  EXPECT_EQ(read_pid(lock), sleeper);  // somebody else's lock stays

  ::kill(sleeper, SIGKILL);
  ::waitpid(sleeper, nullptr, 0);
  // The child has been reaped by now, so its id no longer exists, not even as a zombie, and the
  // same lock file counts as stale. Opening replaces it with one that holds our own id.
  ASSERT_EQ(s->open(0), serial_status::kOk) << s->open_failure_text();
  EXPECT_EQ(read_pid(lock), ::getpid());
  s->close();
  EXPECT_FALSE(std::filesystem::exists(lock));
}

// Indexes 0 to 3 are the valid ones, so 4 is the first past the end. A refused index still leaves
// a failure text.
TEST(PosixSerialOpen, IndexOutOfRange) {
  auto s = test::make_service();
  for (int index : {4, -1, 17}) {
    EXPECT_EQ(s->open(index), serial_status::kPortRange) << index;
    EXPECT_FALSE(s->is_open());
    EXPECT_FALSE(s->open_failure_text().empty());
  }
}

TEST(PosixSerialOpen, MissingDeviceAndNotATty) {
  const std::string dir = temp_dir();
  const std::string file = dir + "/plain-file";
  { std::FILE* f = std::fopen(file.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
  // Three ways to fail with the same status, told apart by the text alone: the path, a colon and
  // the reason. /dev/null is a character device, so being one is not enough to pass as a terminal.
  const struct {
    std::string path;
    std::string text;
  } cases[] = {
      {dir + "/no-such-port", dir + "/no-such-port: No such file or directory"},
      {file, file + ": not a terminal device"},
      {"/dev/null", "/dev/null: not a terminal device"},
  };
  for (const auto& c : cases) {
    ScopedEnv env("ZELTRA_COM2", c.path);
    auto s = test::make_service();
    EXPECT_EQ(s->open(1), serial_status::kNoDevice) << c.path;
    EXPECT_EQ(s->open_failure_text(), c.text);
    EXPECT_FALSE(s->is_open());
    EXPECT_EQ(s->wait_fd(), -1);
  }
  std::filesystem::remove_all(dir);
}

// With the variable unset, index 3 falls back to /dev/ttyS3. Some machines have that port, so
// success is accepted too and only a failure's text is checked.
TEST(PosixSerialOpen, DefaultDeviceNames) {
  ::unsetenv("ZELTRA_COM4");
  auto s = test::make_service();
  int status = s->open(3);
  if (status != serial_status::kOk) {
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(s->open_failure_text().rfind("/dev/ttyS3: ", 0), 0u) << s->open_failure_text();
  }
}

// Two services in one process exclude each other just as two programs do: the lock file holding
// our own process id does not let the second one in.
TEST(PosixSerialOpen, PortHeldInThisProcess) {
  PtyPair pty;
  ScopedEnv env("ZELTRA_COM1", pty.slave_path());
  auto first = test::make_service();
  auto second = test::make_service();
  ASSERT_EQ(first->open(0), serial_status::kOk) << first->open_failure_text();
  EXPECT_EQ(second->open(0), serial_status::kNoFreeSlot);
  EXPECT_EQ(second->open_failure_text(), pty.slave_path() + ": in use by another program");
  // The refused open left the holder's exclusive mode alone.
  {
    int fd = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
      EXPECT_EQ(errno, EBUSY);  // not root: TIOCEXCL itself refuses us
    } else {
      // Root can open a terminal in exclusive mode, so here the flag is read back instead of
      // relying on a refusal.
      int excl = 0;
      ASSERT_EQ(::ioctl(fd, TIOCGEXCL, &excl), 0);
      EXPECT_EQ(excl, 1);
      ::close(fd);
    }
  }
  const std::string lock = lock_file_of(pty.slave_path());
  // Without write access to /run/lock there is no lock file to look at. Where there is one, the
  // refused open must have neither removed nor rewritten it.
  if (::access("/run/lock", W_OK) == 0) {
    EXPECT_EQ(read_pid(lock), ::getpid()) << lock;
  }
  first->close();
  EXPECT_FALSE(std::filesystem::exists(lock));
  // Released at once: exclusive mode, the flock and the lock file all gone.
  ASSERT_EQ(second->open(0), serial_status::kOk) << second->open_failure_text();
}

TEST(PosixSerialOpen, PortHeldByAnotherProcess) {
  PtyPair pty;
  ScopedEnv env("ZELTRA_COM1", pty.slave_path());
  // The child reports through the pipe once its open is done, so the parent cannot try the port
  // before it is held.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child makes its own service after the fork, so the port is held by that process alone.
  // SIGKILL later ends it without close() or a destructor, which is what leaves the lock file
  // stale.
  if (child == 0) {
    auto s = test::make_service();
    char ok = s->open(0) == serial_status::kOk ? 'y' : 'n';
    if (::write(ready[1], &ok, 1) != 1) ::_exit(2);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  auto s = test::make_service();
  EXPECT_EQ(s->open(0), serial_status::kNoFreeSlot);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The killed holder left a stale lock file and its flock went with it: the port opens.
  EXPECT_EQ(s->open(0), serial_status::kOk) << s->open_failure_text();
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
}  // namespace zeltra
