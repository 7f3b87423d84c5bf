#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace zeltra {

namespace {

constexpr std::size_t kTempSuffix = 6;
constexpr char kTempChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kMaxLinks = 40;

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates `<target>.XXXXXX` exclusively. Unlike mkstemp's 0600, the file has the mode an
// ordinary output file gets (0666 less the umask) from its first moment, so a save killed
// half-way leaves nothing more private or more open than the file it replaces.
int create_temporary(const std::string& target, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[kTempSuffix];
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
      // No entropy yet (early boot): the clock and the pid still give distinct names.
      timespec t{};
      clock_gettime(CLOCK_MONOTONIC, &t);
      unsigned long v = static_cast<unsigned long>(t.tv_nsec) ^ (static_cast<unsigned long>(::getpid()) << 20);
      for (unsigned char& r : random) r = static_cast<unsigned char>(v >>= 5);
    }
    name = target + '.';
    for (unsigned char r : random) name += kTempChars[r % (sizeof kTempChars - 1)];
    // A digit first: never a word such as "backup", which the clean-up at start leaves alone.
    name[target.size() + 1] = static_cast<char>('0' + random[0] % 10);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool write_all(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool is_temporary_of(const char* entry, const std::string& name) {
  if (std::strncmp(entry, name.c_str(), name.size()) != 0 || entry[name.size()] != '.') {
    return false;
  }
  const char* suffix = entry + name.size() + 1;
  if (std::strlen(suffix) != kTempSuffix) return false;
  bool word = true;  // lower-case letters only: a name someone chose ("backup"), not ours
  for (const char* c = suffix; *c != '\0'; ++c) {
    if (std::strchr(kTempChars, *c) == nullptr) return false;
    if (*c < 'a' || *c > 'z') word = false;
  }
  return !word;
}

void remove_temporaries_in(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dfd = ::dirfd(dir);
  while (const dirent* e = ::readdir(dir)) {
    if (!is_temporary_of(e->d_name, name)) continue;
    struct stat st {};
    if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && st.st_uid == ::getuid()) ::unlinkat(dfd, e->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace

std::string save_target(const std::string& path) {
  std::string current = path;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    char buf[4096];
    const ssize_t n = ::readlink(current.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return current;
    std::string link(buf, static_cast<std::size_t>(n));
    const std::string folder = folder_of(current);
    if (link.front() == '/' || folder == ".") current = link;
    else current = folder + '/' + link;
  }
  return current;  // a loop of links: the save fails on it as open() would
}

SaveStatus save_file_atomically(const std::string& path, std::string_view text, bool synced) {
  bool given = false;
  return save_file_atomically(path, [&](std::string& piece) {
    if (given) return false;
    given = true;
    piece.assign(text);
    return true;
  }, synced);
}

SaveStatus save_file_atomically(const std::string& path, const std::function<bool(std::string&)>& next,
                                bool synced) {
  const std::string target = save_target(path);
  std::string name;
  const int fd = create_temporary(target, name);
  if (fd < 0) return {SaveResult::CannotOpen, errno};

  int error = 0;
  std::string piece;
  bool written = true;
  while (written && (piece.clear(), next(piece))) written = write_all(fd, piece);
  if (!written || (synced && ::fsync(fd) != 0)) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(name.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(name.c_str());
    return {SaveResult::CannotClose, error};
  }
  if (!synced) return {};
  // Make the rename itself survive a power cut (best effort: not every file system can).
  const int dir = ::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

AppendStatus append_to_file(const std::string& path, std::string_view text, std::uint64_t expected_size) {
  const int fd = ::open(save_target(path).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return {AppendResult::NotAsExpected, errno};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) != expected_size) {
    ::close(fd);
    return {AppendResult::NotAsExpected, 0};
  }
  int error = 0;
  if (!write_all(fd, text) || ::fdatasync(fd) != 0) {
    error = errno;
    // No part of a line may stay behind.
    if (::ftruncate(fd, st.st_size) == 0) ::fdatasync(fd);
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  return {error == 0 ? AppendResult::Ok : AppendResult::Failed, error};
}

void remove_stale_temporaries(const std::string& path) {
  remove_temporaries_in(folder_of(path), name_of(path));
  const std::string target = save_target(path);
  if (target != path) remove_temporaries_in(folder_of(target), name_of(target));
}

}  // namespace zeltra
