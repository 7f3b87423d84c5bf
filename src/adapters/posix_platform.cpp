#include "adapters/posix_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>
#include <utility>

#include "adapters/headless.h"
#include "adapters/posix_serial.h"
#include "adapters/posix_serial_port.h"
#include "adapters/terminal_presenter.h"
#include "adapters/window_module.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/console_dump.h"
#include "platform/keys.h"
#include "platform/traffic_text.h"

namespace zeltra {

namespace {

// A signal handler can reach nothing but static storage: it records the signal here and
// wakes idle() through the pipe. The exit hooks reach the presenter the same way.
struct ProcessHooks {
  volatile sig_atomic_t terminate = 0;
  volatile sig_atomic_t winch = 0;
  volatile sig_atomic_t usr1 = 0;
  volatile sig_atomic_t wake_fd = -1;
  Presenter* active = nullptr;
  SerialService* serial = nullptr;
  bool exit_hooks_installed = false;
  std::terminate_handler previous_terminate = nullptr;
};

ProcessHooks& hooks() {
  static ProcessHooks h;
  return h;
}

void on_signal(int sig) {
  const int saved = errno;
  ProcessHooks& h = hooks();
  if (sig == SIGWINCH) {
    h.winch = 1;
  } else if (sig == SIGUSR1) {
    h.usr1 = 1;
  } else {
    h.terminate = 1;
  }
  if (h.wake_fd >= 0) {
    const char b = 1;
    [[maybe_unused]] const ssize_t n = write(h.wake_fd, &b, 1);
  }
  errno = saved;
}

// exit() from inside a library (Xlib ends the process when the X server goes away) skips
// the orderly end: the terminal and the serial port, with its lock file, are given back here.
void restore_at_exit() {
  if (Presenter* p = hooks().active) p->emergency_restore();
  // The tap comes off first: an exit in the middle of things writes nothing more to the log.
  if (SerialService* s = hooks().serial) {
    s->attach_tap(nullptr);
    s->close();
  }
}

void restore_on_terminate() {
  restore_at_exit();
  if (auto prev = hooks().previous_terminate) prev();
  std::abort();
}

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGWINCH, SIGUSR1};

// Keys from the terminal, or nothing: the presenter for ZELTRA_DISPLAY=headless.
class HeadlessPresenter : public Presenter {
 public:
  int adapter_code() const override { return 1; }
  bool start() override { return active_ = true; }
  void stop() override { active_ = false; }
  bool active() const override { return active_; }
  void present(Console& console) override { console.clear_dirty(); }
  bool keys_from_stdin() const override { return true; }
  CursorBlink cursor_blink() const override { return CursorBlink::Unseen; }

 private:
  bool active_ = false;
};

// Stands for a presenter that could not be had (the window without its module): starting it
// fails with the reason, so the program takes its path for a display it cannot start.
class UnavailablePresenter : public Presenter {
 public:
  explicit UnavailablePresenter(std::string why) : why_(std::move(why)) {}
  int adapter_code() const override { return 0; }
  bool start() override { return false; }
  std::string start_failure() const override { return why_; }
  void stop() override {}
  bool active() const override { return false; }
  void present(Console&) override {}
  bool keys_from_stdin() const override { return false; }

 private:
  std::string why_;
};

std::string current_folder() {
  char* cwd = ::getcwd(nullptr, 0);
  std::string out = cwd != nullptr ? cwd : ".";
  std::free(cwd);
  return out;
}

int timeout_ms_until(int64_t wake_us, int64_t now_us) {
  if (wake_us == INT64_MAX) return -1;
  if (wake_us <= now_us) return 0;
  // Rounded up: waking a little early would only poll again at once.
  const int64_t ms = (wake_us - now_us + 999) / 1000;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace

bool display_named_in_environment() {
  const char* v = std::getenv("ZELTRA_DISPLAY");
  return v != nullptr && (std::strcmp(v, "terminal") == 0 || std::strcmp(v, "window") == 0 ||
                          std::strcmp(v, "headless") == 0);
}

DisplayKind display_kind_from_environment() {
  const char* v = std::getenv("ZELTRA_DISPLAY");
  if (v != nullptr) {
    if (std::strcmp(v, "terminal") == 0) return DisplayKind::Terminal;
    if (std::strcmp(v, "window") == 0) return DisplayKind::Window;
    if (std::strcmp(v, "headless") == 0) return DisplayKind::Headless;
  }
  return isatty(STDOUT_FILENO) ? DisplayKind::Terminal : DisplayKind::Window;
}

PosixPlatform::PosixPlatform(DisplayKind kind, bool named) : kind_(kind), display_named_(named) {
  switch (kind) {
    case DisplayKind::Terminal:
      presenter_ = std::make_unique<TerminalPresenter>(STDIN_FILENO, STDOUT_FILENO);
      break;
    case DisplayKind::Window: {
      std::string why;
      presenter_ = load_window_presenter(why);
      if (!presenter_) presenter_ = std::make_unique<UnavailablePresenter>(why);
      break;
    }
    case DisplayKind::Headless:
      presenter_ = std::make_unique<HeadlessPresenter>();
      if (const char* png = std::getenv("ZELTRA_HEADLESS_PNG")) headless_png_ = png;
      if (const char* text = std::getenv("ZELTRA_HEADLESS_TEXT")) headless_text_ = text;
      break;
  }
  if (pipe2(wake_pipe_, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe_[0] = wake_pipe_[1] = -1;
  ProcessHooks& h = hooks();
  h.terminate = 0;
  h.winch = 0;
  h.usr1 = 0;
  h.wake_fd = wake_pipe_[1];
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  for (int sig : kSignals) sigaction(sig, &sa, nullptr);
  if (!h.exit_hooks_installed) {
    std::atexit(restore_at_exit);
    h.previous_terminate = std::set_terminate(restore_on_terminate);
    h.exit_hooks_installed = true;
  }
  serial_ = make_posix_serial([this](int64_t deadline_us) { idle(deadline_us); });
  h.serial = serial_.get();
  start_traffic_log();
}

void PosixPlatform::start_traffic_log() {
  const char* path = std::getenv("ZELTRA_TRAFFIC_LOG");
  if (path == nullptr || *path == '\0') return;
  traffic_log_ = std::make_unique<TrafficLog>(path);
  if (!traffic_log_->is_open()) {
    // The program runs on without it: a log must not keep the operator from the equipment.
    std::fprintf(stderr, "zeltra: cannot open the traffic log %s: %s\n", path,
                 std::strerror(traffic_log_->errno_at_open()));
    traffic_log_.reset();
    return;
  }
  traffic_tap_ = std::make_unique<TrafficTap>(*traffic_log_, unix_ms_now);
  serial_->attach_tap(traffic_tap_.get());
}

PosixPlatform::~PosixPlatform() {
  restore_video_mode();
  ProcessHooks& h = hooks();
  h.serial = nullptr;
  serial_->attach_tap(nullptr);
  traffic_tap_.reset();
  serial_.reset();
  traffic_log_.reset();
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  for (int sig : kSignals) sigaction(sig, &sa, nullptr);
  h.wake_fd = -1;
  h.active = nullptr;
  for (int& fd : wake_pipe_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  if (folder_fd_ >= 0) close(folder_fd_);
}

bool PosixPlatform::set_video_mode() {
  if (video_on_) return true;
  if (!presenter_->start() && !start_window_instead()) {
    // Standard output carries the program's own words about the failed mode; say why here.
    std::string why = presenter_->start_failure();
    if (!window_failure_.empty()) why += "; " + window_failure_;
    if (!why.empty()) std::fprintf(stderr, "zeltra: %s\n", why.c_str());
    return false;
  }
  hooks().active = presenter_.get();
  console_.set_video_mode(presenter_->adapter_code());
  console_.mark_all_dirty();
  video_on_ = true;
  present();
  return true;
}

bool PosixPlatform::start_window_instead() {
  // Only for the display chosen by default, a terminal too small that would not grow, and
  // where a desktop is there to show a window.
  if (display_named_ || kind_ != DisplayKind::Terminal) return false;
  auto* terminal = static_cast<TerminalPresenter*>(presenter_.get());
  if (!terminal->refused_for_size()) return false;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x == nullptr || *x == '\0') && (wayland == nullptr || *wayland == '\0')) return false;
  std::unique_ptr<Presenter> window = load_window_presenter(window_failure_);
  if (!window) return false;
  if (!window->start()) {
    window_failure_ = "the window did not open either: " + window->start_failure();
    return false;
  }
  presenter_ = std::move(window);
  kind_ = DisplayKind::Window;
  return true;
}

void PosixPlatform::restore_video_mode() {
  if (!video_on_) return;
  present();
  if (kind_ == DisplayKind::Headless) write_headless_dumps();
  hooks().active = nullptr;
  presenter_->stop();
  console_.restore_video_mode();
  video_on_ = false;
  for (const std::string& line : std::exchange(held_warnings_, {})) Platform::warn(line);
}

void PosixPlatform::warn(const std::string& line) {
  if (video_on_ && kind_ == DisplayKind::Terminal && isatty(STDERR_FILENO)) {
    held_warnings_.push_back(line);
    return;
  }
  Platform::warn(line);
}

void PosixPlatform::write_headless_dumps() {
  if (!headless_png_.empty() && !write_png(console_, headless_png_)) {
    std::fprintf(stderr, "zeltra: cannot write %s\n", headless_png_.c_str());
  }
  if (!headless_text_.empty() &&
      save_file_atomically(headless_text_, text_dump(console_)) != SaveResult::Ok) {
    std::fprintf(stderr, "zeltra: cannot write %s\n", headless_text_.c_str());
  }
}

void PosixPlatform::present() {
  if (video_on_) presenter_->present(console_);
}

bool PosixPlatform::key_waiting() {
  if (keys_.empty()) wait_and_pump(0);
  return !keys_.empty();
}

int PosixPlatform::read_key() {
  while (keys_.empty()) {
    if (termination_requested()) {
      // Nothing will come: a key that nothing acts on lets the caller see the request.
      keys_.push_back(keys::kExtended);
      keys_.push_back(keys::kUnknown);
      break;
    }
    idle(INT64_MAX);
  }
  const int code = keys_.front();
  keys_.pop_front();
  return code;
}

DateTime PosixPlatform::now() { return local_now(); }

int64_t PosixPlatform::monotonic_us() { return ::zeltra::monotonic_us(); }

CursorBlink PosixPlatform::cursor_blink() {
  return video_on_ ? presenter_->cursor_blink() : CursorBlink::Unseen;
}

bool PosixPlatform::termination_requested() { return hooks().terminate != 0; }

void PosixPlatform::flush_output() { std::fflush(nullptr); }

bool PosixPlatform::confirm_hazardous() {
  const char* v = std::getenv("ZELTRA_CONFIRM");
  return v == nullptr || std::string_view(v) != "0";
}

void PosixPlatform::bell() {
  if (presenter_) presenter_->bell();
}

void PosixPlatform::set_title(const std::string& title) {
  if (presenter_) presenter_->set_title(title);
}

std::string PosixPlatform::claim_working_folder() {
  if (folder_fd_ >= 0) return {};
  // The lock is on the folder itself, so taking it creates no file; it goes with the
  // process, however that ends.
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    // A file system without flock cannot tell us; carry on as before.
    if (e != EWOULDBLOCK) return {};
    return "another zeltra is running in this folder (" + current_folder() +
           "); it keeps zeltra.ini, zeltra.flt and zeltra.key";
  }
  // Every file of the program is written in this folder; finding that out after the
  // questions would waste the answers.
  if (::access(".", W_OK) != 0) {
    const int e = errno;
    ::close(fd);
    return "cannot write in this folder (" + current_folder() + "): " + std::strerror(e) +
           "; zeltra keeps zeltra.ini, zeltra.flt and zeltra.key there";
  }
  folder_fd_ = fd;
  return {};
}

std::string PosixPlatform::port_access_problem(int com_index) {
  return device_access_problem(com_index);
}

void PosixPlatform::idle(int64_t deadline_us) { wait(deadline_us, true); }

void PosixPlatform::idle_ignoring_keys(int64_t deadline_us) { wait(deadline_us, false); }

void PosixPlatform::wait(int64_t deadline_us, bool keys_end_wait) {
  present();
  wait_and_pump(0);
  if ((keys_end_wait && !keys_.empty()) || termination_requested()) return;
  int64_t wake = deadline_us;
  if (serial_) wake = std::min(wake, serial_->next_tick_due_us());
  wake = std::min(wake, parser_.deadline_us());
  const int64_t now = ::zeltra::monotonic_us();
  const bool gathering = now < gather_until_us_;
  if (gathering) wake = std::min(wake, gather_until_us_);
  wait_and_pump(timeout_ms_until(wake, now), !gathering);
}

int64_t PosixPlatform::gather_us() const {
  // 32 characters' time (11 bits each), at most 40 ms: a status reply after its first byte
  // comes in one gathering, not two, and the wait is far below any reply time-out.
  constexpr int64_t kMostUs = 40000;
  const long baud = serial_ ? serial_->line_settings().baud : 0;
  return baud > 0 ? std::min<int64_t>(kMostUs, 32 * 11 * 1'000'000LL / baud) : kMostUs;
}

void PosixPlatform::take_signals() {
  ProcessHooks& h = hooks();
  if (h.winch) {
    h.winch = 0;
    presenter_->resized();
    present();
  }
  if (h.usr1) {
    h.usr1 = 0;
    if (kind_ == DisplayKind::Headless && video_on_) write_headless_dumps();
  }
}

void PosixPlatform::wait_and_pump(int timeout_ms, bool watch_serial) {
  pollfd fds[4];
  int n = 0;
  int i_pipe = -1, i_stdin = -1;
  if (wake_pipe_[0] >= 0) {
    i_pipe = n;
    fds[n++] = {wake_pipe_[0], POLLIN, 0};
  }
  const bool use_stdin = presenter_->keys_from_stdin() && stdin_open_;
  if (use_stdin) {
    i_stdin = n;
    fds[n++] = {STDIN_FILENO, POLLIN, 0};
  }
  const int efd = video_on_ ? presenter_->event_fd() : -1;
  if (efd >= 0) fds[n++] = {efd, POLLIN, 0};
  const int sfd = serial_ && watch_serial ? serial_->wait_fd() : -1;
  int i_serial = -1;
  if (sfd >= 0) {
    i_serial = n;
    fds[n++] = {sfd, POLLIN, 0};
  }

  const int ready = poll(fds, static_cast<nfds_t>(n), timeout_ms);
  if (ready > 0 && i_pipe >= 0 && (fds[i_pipe].revents & POLLIN)) {
    char buf[64];
    while (read(wake_pipe_[0], buf, sizeof buf) > 0) {
    }
  }
  take_signals();
  scratch_.clear();
  const int64_t now_us = ::zeltra::monotonic_us();
  if (ready > 0 && i_stdin >= 0 && fds[i_stdin].revents != 0) {
    char buf[256];
    const ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
    if (got > 0) {
      parser_.feed(std::string_view(buf, static_cast<std::size_t>(got)), now_us, scratch_);
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      stdin_open_ = false;  // end of input: never poll it again, or idle would spin
    }
  }
  parser_.expire(now_us, scratch_);
  // SDL may hold events it has already read from the socket: always ask it.
  if (video_on_) presenter_->pump_events(scratch_);
  keys_.insert(keys_.end(), scratch_.begin(), scratch_.end());
  if (serial_) serial_->service();
  // A wait that a received byte ended: what follows it is left to gather for a moment.
  if (timeout_ms != 0 && ready > 0 && i_serial >= 0 && (fds[i_serial].revents & POLLIN)) {
    gather_until_us_ = now_us + gather_us();
  }
}

std::unique_ptr<Platform> make_posix_platform() {
  return std::make_unique<PosixPlatform>(display_kind_from_environment(),
                                         display_named_in_environment());
}

}  // namespace zeltra
