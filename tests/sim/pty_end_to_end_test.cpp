// zeltra-sim for real: a client on the pseudo-terminal it prints, orders on its stdin.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The monotonic clock keeps the time-outs right when the system's time of day is changed. 2 s and
// 345,678,901 ns give 2345.
int64_t now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

class SimProcess {
 public:
  // Starts zeltra-sim; with `orders_pipe` false its stdin is /dev/null.
  bool start(std::vector<std::string> args, bool orders_pipe) {
    // in carries orders to the child's stdin and out carries its stdout back; index 0 is the
    // reading end of each.
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      if (orders_pipe) dup2(in[0], 0);
      else dup2(open("/dev/null", O_RDONLY), 0);
      dup2(out[1], 1);
      // The child must not keep its copy of in[1], or its own stdin would never reach end of file
      // after the test closes the other one.
      close(in[0]); close(in[1]); close(out[0]); close(out[1]);
      std::vector<char*> argv;
      static std::string bin = ZELTRA_SIM_BINARY;
      argv.push_back(bin.data());
      for (auto& a : args) argv.push_back(a.data());
      // execv() finds the end of the arguments by this null pointer.
      argv.push_back(nullptr);
      execv(bin.c_str(), argv.data());
      // Reached only when execv() fails. _exit() skips the exit handlers and stream buffers copied
      // from the test program. The parent then reads end of file, gets an empty path, and start()
      // returns false.
      _exit(127);
    }
    close(in[0]);
    // While the parent held this writing end, read_line() could not see end of file after the
    // child has gone.
    close(out[1]);
    orders_ = in[1];
    out_ = out[0];
    // -1 keeps the destructor from closing the same number again.
    if (!orders_pipe) close(orders_), orders_ = -1;
    // The first line the program prints is the path of its pseudo-terminal.
    path_ = read_line(5000);
    return !path_.empty();
  }

  // Returns a line without its newline. On a time-out or end of file it returns what has come so
  // far, so "" may also mean that nothing came.
  std::string read_line(int timeout_ms) {
    std::string line;
    const int64_t end = now_ms() + timeout_ms;
    while (now_ms() < end) {
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char c;
      // One byte at a time, so that nothing after the newline is taken from the pipe and lost to
      // the next call.
      if (read(out_, &c, 1) != 1) break;
      if (c == '\n') return line;
      line += c;
    }
    return line;
  }

  // Reads lines until one begins with `prefix`; "" when none comes in time.
  std::string wait_for_line(const std::string& prefix, int timeout_ms) {
    const int64_t end = now_ms() + timeout_ms;
    while (now_ms() < end) {
      // Lines without the prefix are dropped, and each read gets only the time that remains.
      const std::string l = read_line(static_cast<int>(end - now_ms()));
      if (l.rfind(prefix, 0) == 0) return l;
    }
    return "";
  }

  void order(const std::string& text) {
    const std::string l = text + "\n";
    // A failed ASSERT here leaves only this function; the calling test goes on.
    ASSERT_EQ(write(orders_, l.data(), l.size()), static_cast<ssize_t>(l.size()));
  }

  // Sends a signal (0: none) and waits for the exit; the exit status, or -1 on a time-out.
  int stop(int sig = SIGTERM) {
    if (pid_ <= 0) return -1;
    if (sig != 0) kill(pid_, sig);
    // 200 rounds of 25 ms give the program about 5 s to exit.
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // The process has been reaped and its number may be used again, so a later stop(), such as
        // the destructor's, must not signal it.
        pid_ = -1;
        // Death by a signal gives 128 plus its number, 143 for SIGTERM, so a test that expects 0
        // also checks that the program caught the signal and exited by itself.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(25000);
    }
    kill(pid_, SIGKILL);
    // A killed child still has to be waited for, or it would remain as a zombie.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return -1;
  }

  ~SimProcess() {
    // Also ends the program when a failed ASSERT has left the test early.
    stop();
    if (orders_ >= 0) close(orders_);
    if (out_ >= 0) close(out_);
  }

  const std::string& path() const { return path_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int orders_ = -1;
  int out_ = -1;
  std::string path_;
};

// The PC's end: raw, 2 stop bits, the rate and parity asked for.
class Client {
 public:
  // O_NOCTTY keeps the terminal from becoming the test's controlling terminal; O_NONBLOCK keeps a
  // read from hanging.
  explicit Client(const std::string& path) { fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK); }
  ~Client() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

  void set(speed_t speed, bool odd) {
    termios t{};
    tcgetattr(fd_, &t);
    // Must come before the flags below, since it sets 8 data bits and turns parity off itself.
    cfmakeraw(&t);
    // CSIZE is a field of several bits, so it is cleared before CS7 is put in.
    t.c_cflag &= ~(CSIZE | PARODD);
    t.c_cflag |= CS7 | PARENB | CSTOPB | CLOCAL | CREAD;
    if (odd) t.c_cflag |= PARODD;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    tcsetattr(fd_, TCSANOW, &t);  // a pty reports EINVAL for the parity part: not an error
  }

  // Writes `frame` and collects the reply up to its "]"; "" when nothing comes in time.
  std::string ask(const std::string& frame, int timeout_ms = 1500) {
    // Drops what is left of an earlier reply, so that a late answer is not taken for this one.
    tcflush(fd_, TCIFLUSH);
    if (write(fd_, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) return "write failed";
    std::string reply;
    const int64_t end = now_ms() + timeout_ms;
    while (now_ms() < end) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buf[256];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n > 0) reply.append(buf, static_cast<std::size_t>(n));
      // Only the last byte received is looked at. A reply without its "]" is returned as it stands
      // at the time-out, so a test that expects "" waits the full time.
      if (!reply.empty() && reply.back() == ']') return reply;
    }
    return reply;
  }

 private:
  int fd_ = -1;
};

TEST(SimOnPty, AnswersAt9600AndIsSilentAt4800) {
  SimProcess sim;
  ASSERT_TRUE(sim.start({}, true));
  Client pc(sim.path());
  ASSERT_TRUE(pc.ok()) << sim.path();
  pc.set(B9600, false);
  EXPECT_EQ(pc.ask("<1/ET_\r"), ">1/ET_\r- SWU-880 SW_1.4\rA = TRX-4400 SW_2.0\rB = TRX-4400 SW_2.0\r]");
  EXPECT_EQ(pc.ask("<2/PACOS_\r"), ">2/PACOS_181F0F6E7D1942\r]");
  pc.set(B4800, false);
  EXPECT_EQ(pc.ask("<1/ET_\r", 600), "");
  // Odd parity is seen: only a bare probe gets the hint.
  pc.set(B9600, true);
  EXPECT_EQ(pc.ask("<1/ET_\r", 600), "");
  EXPECT_EQ(pc.ask("<1/PS_\r"), ">1/PS_? EVEN\r]");
  pc.set(B9600, false);
  EXPECT_EQ(pc.ask("<1/LM_\r"), ">1/LM_EN\r]");
  EXPECT_EQ(sim.stop(), 0);
}

TEST(SimOnPty, UnitSetToNoParityStaysReachable) {
  SimProcess sim;
  ASSERT_TRUE(sim.start({}, true));
  Client pc(sim.path());
  pc.set(B9600, false);
  EXPECT_EQ(pc.ask("<1/PS_NO\r"), ">1/PS_NO\r]");
  // The PC follows with 8N2, which a pseudo-terminal shows exactly as it shows 7E2.
  EXPECT_EQ(pc.ask("<1/PS_\r"), ">1/PS_NO\r]");
  EXPECT_EQ(pc.ask("<1/PS_EV\r"), ">1/PS_EV\r]");
  EXPECT_EQ(pc.ask("<1/LM_\r"), ">1/LM_EN\r]");
  EXPECT_EQ(sim.stop(), 0);
}

TEST(SimOnPty, OrdersOnStandardInputTakeEffect) {
  SimProcess sim;
  ASSERT_TRUE(sim.start({}, true));
  Client pc(sim.path());
  pc.set(B9600, false);
  EXPECT_EQ(pc.ask("<2/PACFS_\r"), ">2/PACFS_\x08\x08\x08\x08\x08\r]");
  sim.order("fault A UL on");
  sim.order("show");  // its answer tells that the order before it has run
  // Orders and frames travel by separate channels, so without this wait the next frame could be
  // answered before the fault is set.
  EXPECT_NE(sim.wait_for_line("S: address 1", 3000), "");
  EXPECT_EQ(pc.ask("<2/PACFS_\r"), ">2/PACFS_\x0a\x08\x08\x08\x08\r]");
  EXPECT_EQ(pc.ask("<1/PACOS_\r"), ">1/PACOS_0E02030000\r]") << "AUTO moved the uplink to B";
  sim.order("bogus order");
  EXPECT_NE(sim.wait_for_line("error:", 3000), "");
  sim.order("quit");
  // No signal is sent, so the exit status comes from the quit order.
  EXPECT_EQ(sim.stop(0), 0);
}

TEST(SimOnPty, BadInputIsDroppedAndItKeepsAnswering) {
  SimProcess sim;
  ASSERT_TRUE(sim.start({}, false));  // end of stdin must not stop it
  // Gives the program time to meet the end of its stdin before the first frame.
  usleep(100000);
  Client pc(sim.path());
  pc.set(B9600, false);
  EXPECT_EQ(pc.ask("<1/PACOS_" + std::string(70, '7') + "\r", 500), "");
  EXPECT_EQ(pc.ask("<1ET_\r", 500), "");
  // The length is given because the text holds zero bytes, at which a plain C string would end.
  EXPECT_EQ(pc.ask(std::string("<1/E\0T_\r\0\0\0", 11), 500), "");
  EXPECT_EQ(pc.ask(std::string("\xff\x01\x7f\x00\x80noise\r", 11), 500), "");
  // A good frame straight after the bad ones is answered, so nothing of them is left in the way.
  EXPECT_EQ(pc.ask("<1/LM_\r"), ">1/LM_EN\r]");
  EXPECT_EQ(pc.ask("<1/WHAT_\r"), ">1/WHAT_?1 UNKNOWN COMMAND\r]");
  EXPECT_EQ(sim.stop(SIGINT), 0);
}

TEST(SimOnPty, LinkIsMadeAndRemovedAndTheLogHoldsBothDirections) {
  // An array rather than a pointer to a literal, since mkdtemp() writes the final name over the
  // X's.
  char dir_template[] = "/tmp/zeltra-sim-test-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template;
  const std::string link = dir + "/com1";
  const std::string log = dir + "/frames.log";
  SimProcess sim;
  ASSERT_TRUE(sim.start({"--link", link, "--log", log, "--single", "--order", "address A 7"}, true));
  char target[256] = {};
  // readlink() adds no terminating zero; the zeroed array and the byte held back supply it.
  ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(std::string(target), sim.path());
  {
    Client pc(link);
    pc.set(B9600, false);
    EXPECT_EQ(pc.ask("<7/AS_\r"), ">7/AS_7\r]");
  }
  EXPECT_EQ(sim.stop(SIGHUP), 0);
  struct stat st {};
  // lstat() looks at the link itself. stat() would fail as well for a link left behind whose
  // terminal is gone.
  EXPECT_NE(lstat(link.c_str(), &st), 0) << "the link is removed at exit";
  FILE* f = fopen(log.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string text;
  char buf[512];
  while (fgets(buf, sizeof buf, f)) text += buf;
  fclose(f);
  EXPECT_NE(text.find("in  <7/AS_"), std::string::npos) << text;
  // The log writes the carriage return as a backslash and an r, not as the raw byte.
  EXPECT_NE(text.find("out >7/AS_7\\r]"), std::string::npos) << text;
  // rmdir() removes only an empty folder, so the log goes first.
  unlink(log.c_str());
  rmdir(dir.c_str());
}

}  // namespace
