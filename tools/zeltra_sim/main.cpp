// zeltra-sim: the equipment model on a pseudo-terminal, paced like the real line.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "frame_log.h"
#include "pty_line.h"
#include "sim/equipment.h"
#include "sim/line_noise.h"
#include "sim/orders.h"
#include "sim/scenario.h"
#include "sim_options.h"

namespace zeltra::sim {
namespace {

constexpr int64_t kTurnaroundUs = 20000;

int64_t now_us() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

struct OutByte {
  int64_t due_us;
  uint8_t byte;
};

class Simulator {
 public:
  Simulator(const SimOptions& opt, Equipment& eq, LineNoise& noise)
      : opt_(opt), eq_(eq), noise_(noise), target_{eq, noise, false, {}} {}

  int run();

 private:
  bool make_link();
  void remove_link();
  void take_pc_bytes();
  void send_due_bytes();
  void read_orders();
  void run_scenario();
  void say(const std::string& text);

  const SimOptions& opt_;
  Equipment& eq_;
  LineNoise& noise_;
  OrderTarget target_;
  PtyLine pty_;
  FrameLog log_;
  std::deque<OutByte> out_;
  int64_t busy_until_us_ = INT64_MIN;
  std::string stdin_line_;
  bool stdin_open_ = true;
  bool stop_ = false;
  bool linked_ = false;
  ScenarioSchedule schedule_{{}};
  int64_t start_us_ = 0;
};

bool Simulator::make_link() {
  if (opt_.link_path.empty()) return true;
  // Made under a temporary name and renamed, so the path never points nowhere.
  const std::string tmp = opt_.link_path + ".tmp" + std::to_string(::getpid());
  ::unlink(tmp.c_str());
  if (::symlink(pty_.slave_path().c_str(), tmp.c_str()) != 0 ||
      ::rename(tmp.c_str(), opt_.link_path.c_str()) != 0) {
    std::perror(("zeltra-sim: link " + opt_.link_path).c_str());
    ::unlink(tmp.c_str());
    return false;
  }
  linked_ = true;
  return true;
}

void Simulator::remove_link() {
  if (!linked_) return;
  char target[256];
  const ssize_t n = ::readlink(opt_.link_path.c_str(), target, sizeof target - 1);
  // Only our own link: another simulator may have taken the path over meanwhile.
  if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == pty_.slave_path())
    ::unlink(opt_.link_path.c_str());
  linked_ = false;
}

void Simulator::say(const std::string& text) {
  if (text.empty()) return;
  std::fputs(text.c_str(), stdout);
  if (text.back() != '\n') std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Simulator::take_pc_bytes() {
  uint8_t buf[256];
  for (;;) {
    const ssize_t n = ::read(pty_.master_fd(), buf, sizeof buf);
    if (n <= 0) return;
    LineSettings at = pty_.client_settings(opt_.assume_none);
    // Without PARODD the client may be at even parity or at none: a pseudo-terminal shows
    // both alike, so it counts as the one the unit is set to. Otherwise a unit set to no
    // parity could never be reached again.
    const LineSettings line = eq_.line_settings();
    if (!opt_.assume_none && at.parity == Parity::Even && line.parity == Parity::None) {
      at.parity = Parity::None;
      at.data_bits = 8;
    }
    const int64_t t = now_us();
    for (ssize_t i = 0; i < n; ++i) {
      if (t < busy_until_us_) continue;  // half-duplex: lost while we talk
      Reply reply;
      if (!eq_.receive(buf[i], at, reply)) continue;
      log_.write("out", reply.bytes);
      const long baud = reply.settings.baud > 0 ? reply.settings.baud : 9600;
      const int64_t first = t + kTurnaroundUs;
      int64_t k = 0;
      // A byte is written when its last bit would have arrived: a client that answers
      // the final "]" at once then speaks after the line is free, as on a wire.
      for (char ch : reply.bytes) {
        ++k;
        const int64_t due = first + k * 11'000'000 / baud;
        uint8_t b = static_cast<uint8_t>(ch);
        if (noise_.pass(b)) out_.push_back({due, b});
      }
      busy_until_us_ = first + k * 11'000'000 / baud;
    }
  }
}

void Simulator::send_due_bytes() {
  const int64_t t = now_us();
  uint8_t buf[64];
  std::size_t n = 0;
  while (!out_.empty() && out_.front().due_us <= t && n < sizeof buf) {
    buf[n++] = out_.front().byte;
    out_.pop_front();
  }
  if (n > 0 && ::write(pty_.master_fd(), buf, n) < 0 && errno != EAGAIN) {
    // Nobody reads the line: the bytes are gone, as on a real wire.
  }
}

void Simulator::read_orders() {
  char buf[512];
  const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
  if (n <= 0) {
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) stdin_open_ = false;
    return;
  }
  for (ssize_t i = 0; i < n; ++i) {
    if (buf[i] != '\n') {
      if (stdin_line_.size() < 1024) stdin_line_ += buf[i];
      continue;
    }
    say(run_order(target_, stdin_line_));
    stdin_line_.clear();
    if (target_.quit) stop_ = true;
  }
}

void Simulator::run_scenario() {
  const double now_s = static_cast<double>(now_us() - start_us_) / 1e6;
  for (const auto& order : schedule_.take_due(now_s)) {
    const std::string r = run_order(target_, order);
    if (r.rfind("error:", 0) == 0) say("scenario: " + order + ": " + r);
    else say(r);
    if (target_.quit) stop_ = true;
  }
}

int Simulator::run() {
  std::string error;
  if (!pty_.open(error)) {
    std::fprintf(stderr, "zeltra-sim: %s\n", error.c_str());
    return 1;
  }
  if (!opt_.log_path.empty() && !log_.open(opt_.log_path)) {
    std::perror(("zeltra-sim: " + opt_.log_path).c_str());
    return 1;
  }
  if (!opt_.scenario_path.empty()) {
    std::ifstream in(opt_.scenario_path);
    if (!in) {
      std::fprintf(stderr, "zeltra-sim: cannot read %s\n", opt_.scenario_path.c_str());
      return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<ScenarioEntry> entries;
    if (!parse_scenario(ss.str(), entries, error)) {
      std::fprintf(stderr, "zeltra-sim: %s: %s\n", opt_.scenario_path.c_str(), error.c_str());
      return 1;
    }
    schedule_ = ScenarioSchedule(std::move(entries));
  }
  for (const auto& order : opt_.orders) {
    const std::string r = run_order(target_, order);
    if (r.rfind("error:", 0) == 0) {
      std::fprintf(stderr, "zeltra-sim: --order %s: %s\n", order.c_str(), r.c_str());
      return 1;
    }
  }
  eq_.set_frame_observer([this](std::string_view frame, bool answered) {
    log_.write(answered ? "in " : "in (no reply)", frame);
  });

  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGINT);
  sigaddset(&mask, SIGHUP);
  sigprocmask(SIG_BLOCK, &mask, nullptr);
  const int sfd = ::signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
  ::signal(SIGPIPE, SIG_IGN);
  // Started with & from an interactive shell, a read of the terminal would stop the process
  // (and with `stty tostop` a write too). Ignored, the read fails (EIO) and orders are then
  // not read; the equipment goes on answering.
  ::signal(SIGTTIN, SIG_IGN);
  ::signal(SIGTTOU, SIG_IGN);

  if (!make_link()) return 1;
  std::printf("%s\n", pty_.slave_path().c_str());
  std::fflush(stdout);
  start_us_ = now_us();

  while (!stop_) {
    run_scenario();
    send_due_bytes();
    if (stop_) break;

    int64_t wake = INT64_MAX;
    if (!out_.empty()) wake = out_.front().due_us;
    const double next_s = schedule_.next_due_s();
    if (next_s < 1e12) wake = std::min<int64_t>(wake, start_us_ + static_cast<int64_t>(next_s * 1e6));

    pollfd fds[3] = {{pty_.master_fd(), POLLIN, 0}, {sfd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const nfds_t nfds = stdin_open_ ? 3 : 2;
    timespec ts{};
    timespec* tsp = nullptr;
    if (wake != INT64_MAX) {
      const int64_t d = std::max<int64_t>(0, wake - now_us());
      ts.tv_sec = d / 1'000'000;
      ts.tv_nsec = (d % 1'000'000) * 1000;
      tsp = &ts;
    }
    if (::ppoll(fds, nfds, tsp, nullptr) < 0 && errno != EINTR) break;
    if (fds[1].revents & POLLIN) break;
    if (fds[0].revents & POLLIN) take_pc_bytes();
    if (stdin_open_ && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) read_orders();
  }
  remove_link();
  if (sfd >= 0) ::close(sfd);
  return 0;
}

}  // namespace
}  // namespace zeltra::sim

int main(int argc, char** argv) {
  using namespace zeltra::sim;
  SimOptions opt;
  std::string error;
  if (!parse_sim_options(argc, argv, opt, error)) {
    std::fprintf(stderr, "zeltra-sim: %s\n%s", error.c_str(), sim_usage());
    return 2;
  }
  if (opt.help) {
    std::fputs(sim_usage(), stdout);
    return 0;
  }
  if (opt.version) {
    std::printf("zeltra-sim %s\n", ZELTRA_VERSION);
    return 0;
  }
  Equipment eq(opt.single ? Setup::Single : Setup::Redundant);
  LineNoise noise;
  Simulator sim(opt, eq, noise);
  return sim.run();
}
