// How long zeltra-sim takes to put a reply on the pseudo-terminal, against the line time
// of its characters (20 ms turnaround plus 11 bits per character). Counters: ratio is the
// measured time over the line time; idle_cpu_ms the CPU the simulator used while idle. And
// the turnaround that the socat bridge of a remote port adds (added_ms).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

double now_s() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

struct Sim {
  pid_t pid = -1;
  std::string path;
  explicit Sim(long baud) {
    const std::string order = "line S " + std::to_string(baud) + " EV";
    int out[2];
    if (pipe(out) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      dup2(open("/dev/null", O_RDONLY), 0);
      execl(ZELTRA_SIM_BINARY, ZELTRA_SIM_BINARY, "--order", order.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') path += c;
    close(out[0]);
  }
  ~Sim() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  double cpu_ms() const {
    char name[64];
    std::snprintf(name, sizeof name, "/proc/%d/stat", pid);
    FILE* f = std::fopen(name, "r");
    if (!f) return -1;
    long utime = 0, stime = 0;
    int matched = std::fscanf(f, "%*d %*s %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime);
    std::fclose(f);
    return matched == 2 ? static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK)) : -1;
  }
};

// A client end of the line at `baud`, even parity, raw.
int open_client(const std::string& path, long baud) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  t.c_cflag |= CS7 | PARENB | CSTOPB;
  const speed_t sp = baud == 1200 ? B1200 : baud == 19200 ? B19200 : B9600;
  cfsetispeed(&t, sp);
  cfsetospeed(&t, sp);
  tcsetattr(fd, TCSANOW, &t);
  return fd;
}

// One ET_ to the switch unit and its whole reply: seconds, and the reply's length.
double round_trip(int fd, std::size_t& reply_size) {
  static const std::string frame = "<1/ET_\r";
  tcflush(fd, TCIFLUSH);
  const double start = now_s();
  if (write(fd, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) return -1;
  std::string reply;
  while (reply.empty() || reply.back() != ']') {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) return -1;
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) reply.append(buf, static_cast<std::size_t>(n));
  }
  reply_size = reply.size();
  return now_s() - start;
}

void BM_ReplyPacing(benchmark::State& state) {
  const long baud = state.range(0);
  Sim sim(baud);
  const int fd = open_client(sim.path, baud);
  double total = 0, line_total = 0;
  for (auto _ : state) {
    std::size_t size = 0;
    const double took = round_trip(fd, size);
    if (took < 0) {
      state.SkipWithError("no reply");
      break;
    }
    state.SetIterationTime(took);
    total += took;
    line_total += 0.020 + static_cast<double>(size) * 11.0 / static_cast<double>(baud);
  }
  state.counters["ratio"] = line_total > 0 ? total / line_total : 0;
  const double before = sim.cpu_ms();
  sleep(2);
  state.counters["idle_cpu_ms_per_2s"] = sim.cpu_ms() - before;
  close(fd);
}

// The remote-port recipe on loopback: the simulator's line served over TCP by one socat and
// reached through a pseudo-terminal made by another (tests/support/socat_bridge.sh).
struct Bridge {
  pid_t pid = -1;
  std::string link;
  explicit Bridge(const std::string& device) {
    char dir[] = "/tmp/zeltra-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) return;
    link = std::string(dir) + "/tty";
    int out[2];
    if (pipe(out) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      execl(ZELTRA_SOCAT_BRIDGE, ZELTRA_SOCAT_BRIDGE, device.c_str(), link.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    if (line.rfind("ready", 0) != 0) link.clear();
  }
  ~Bridge() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (!link.empty()) rmdir(link.substr(0, link.rfind('/')).c_str());
  }
};

// What the bridge adds to a poll's turnaround: the same ET_ straight to one simulator and
// through the bridge to another, in turns. Counters in milliseconds: direct, bridged, added.
void BM_SocatBridgeTurnaround(benchmark::State& state) {
  Sim direct_sim(9600), bridged_sim(9600);
  Bridge bridge(bridged_sim.path);
  if (bridge.link.empty()) {
    state.SkipWithError("the socat bridge did not start");
    return;
  }
  const int direct = open_client(direct_sim.path, 9600);
  const int bridged = open_client(bridge.link, 9600);
  double direct_total = 0, bridged_total = 0;
  int64_t n = 0;
  for (auto _ : state) {
    std::size_t size = 0;
    const double d = round_trip(direct, size);
    const double b = round_trip(bridged, size);
    if (d < 0 || b < 0) {
      state.SkipWithError("no reply");
      break;
    }
    state.SetIterationTime(b);
    direct_total += d;
    bridged_total += b;
    ++n;
  }
  if (n > 0) {
    state.counters["direct_ms"] = 1000 * direct_total / static_cast<double>(n);
    state.counters["bridged_ms"] = 1000 * bridged_total / static_cast<double>(n);
    state.counters["added_ms"] = 1000 * (bridged_total - direct_total) / static_cast<double>(n);
  }
  close(direct);
  close(bridged);
}

BENCHMARK(BM_ReplyPacing)->Arg(1200)->Arg(9600)->Arg(19200)->UseManualTime()->Iterations(10);
BENCHMARK(BM_SocatBridgeTurnaround)->UseManualTime()->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
