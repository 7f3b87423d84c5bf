// How long zeltra-sim takes to put a reply on the pseudo-terminal, against the line time
// of its characters (20 ms turnaround plus 11 bits per character). Counters: ratio is the
// measured time over the line time; idle_cpu_ms the CPU the simulator used while idle.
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

void BM_ReplyPacing(benchmark::State& state) {
  const long baud = state.range(0);
  Sim sim(baud);
  const int fd = open(sim.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  t.c_cflag |= CS7 | PARENB | CSTOPB;
  const speed_t sp = baud == 1200 ? B1200 : baud == 19200 ? B19200 : B9600;
  cfsetispeed(&t, sp);
  cfsetospeed(&t, sp);
  tcsetattr(fd, TCSANOW, &t);
  const std::string frame = "<1/ET_\r";
  double total = 0, line_total = 0;
  for (auto _ : state) {
    tcflush(fd, TCIFLUSH);
    const double start = now_s();
    if (write(fd, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) break;
    std::string reply;
    while (reply.empty() || reply.back() != ']') {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) break;
      char buf[256];
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) reply.append(buf, static_cast<std::size_t>(n));
    }
    const double took = now_s() - start;
    state.SetIterationTime(took);
    total += took;
    line_total += 0.020 + static_cast<double>(reply.size()) * 11.0 / static_cast<double>(baud);
  }
  state.counters["ratio"] = line_total > 0 ? total / line_total : 0;
  const double before = sim.cpu_ms();
  sleep(2);
  state.counters["idle_cpu_ms_per_2s"] = sim.cpu_ms() - before;
  close(fd);
}

BENCHMARK(BM_ReplyPacing)->Arg(1200)->Arg(9600)->Arg(19200)->UseManualTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
