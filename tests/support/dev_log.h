#pragma once
// The system log socket of a test's own: a body runs in a child process whose /dev/log is
// the test's datagram socket (a mount namespace of its own, a tmpfs on /dev), so syslog(3)
// itself, unchanged, sends to the test. The test collects what arrives while the child runs.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zeltra::test {

// The exit status of a child that could not make its namespace (no user namespaces here).
constexpr int kNoNamespace = 77;

class DevLog {
 public:
  // A datagram socket bound in a fresh folder under /tmp (outside /dev, which the child
  // covers).
  DevLog() {
    char tmpl[] = "/tmp/zeltra-devlog-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return;
    dir_ = tmpl;
    path_ = dir_ + "/log";
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path_.c_str());
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~DevLog() {
    if (fd_ >= 0) close(fd_);
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  DevLog(const DevLog&) = delete;
  DevLog& operator=(const DevLog&) = delete;

  bool ok() const { return fd_ >= 0; }
  // What has arrived, each datagram as it came.
  std::vector<std::string> messages;

  // Runs `body` in a child whose /dev/log is this socket (or, with `bound` false, is
  // missing); returns the child's exit status. While the child runs, what arrives is
  // collected only when `read_while_running`.
  int run(const std::function<int()>& body, bool read_while_running = true, bool bound = true) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) _exit(in_namespace(body, bound));
    int status = 0;
    for (;;) {
      if (read_while_running) {
        pollfd pfd{fd_, POLLIN, 0};
        poll(&pfd, 1, 20);
        take();
      } else {
        usleep(20'000);
      }
      const pid_t r = waitpid(child, &status, WNOHANG);
      if (r == child) break;
      if (r < 0) return -1;
    }
    take();
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // Reads what is waiting now.
  void take() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n < 0) return;
      messages.emplace_back(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  static bool write_text(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
  }

  int in_namespace(const std::function<int()>& body, bool bound) {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWNS) != 0) {
      // Without the right to mount: as root of a user namespace of our own.
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return kNoNamespace;
      if (!write_text("/proc/self/setgroups", "deny") ||
          !write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
          !write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return kNoNamespace;
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kNoNamespace;
    if (mount("tmpfs", "/dev", "tmpfs", 0, "mode=0755") != 0) return kNoNamespace;
    if (bound) {
      const int fd = open("/dev/log", O_CREAT | O_WRONLY | O_CLOEXEC, 0666);
      if (fd < 0) return kNoNamespace;
      close(fd);
      if (mount(path_.c_str(), "/dev/log", nullptr, MS_BIND, nullptr) != 0) return kNoNamespace;
    }
    return body();
  }

  std::string dir_;
  std::string path_;
  int fd_ = -1;
};

}  // namespace zeltra::test
