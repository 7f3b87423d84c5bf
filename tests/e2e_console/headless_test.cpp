// The demo with ZELTRA_DISPLAY=headless: keys from standard input, the PNG it writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "e2e_util.h"

namespace zeltra::e2e {
namespace {

bool is_png(const std::string& s) { return s.size() > 8 && s.compare(1, 3, "PNG") == 0; }

// Runs the demo as a child whose standard input is a pipe held by the test. Everything the demo
// reports comes back through files in a fresh directory, which file() reads while the child is
// still running.
class HeadlessDemo {
 public:
  HeadlessDemo() : dir_(temp_dir()) {
    int in[2];
    if (pipe(in) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      close(in[0]);
      // The child must drop its copy of the write end; otherwise close_stdin() in the parent would
      // never show up as end of input.
      close(in[1]);
      setenv("ZELTRA_DISPLAY", "headless", 1);
      setenv("ZELTRA_HEADLESS_PNG", (dir_ + "/screen.png").c_str(), 1);
      setenv("ZELTRA_HEADLESS_TEXT", (dir_ + "/screen.txt").c_str(), 1);
      setenv("ZELTRA_DEMO_KEYS", (dir_ + "/keys").c_str(), 1);
      execl(CONSOLE_DEMO_PATH, CONSOLE_DEMO_PATH, static_cast<char*>(nullptr));
      // Reached only when execl fails; _exit keeps the forked copy from running the test program's
      // own exit handlers.
      _exit(127);
    }
    close(in[0]);
    stdin_ = in[1];
  }
  ~HeadlessDemo() {
    if (stdin_ >= 0) close(stdin_);
    // Once wait_exit() has reaped the child its pid may belong to another process, so it is not
    // signalled again.
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    run("rm -rf " + dir_);
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(write(stdin_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close_stdin() {
    close(stdin_);
    // The -1 keeps the destructor from closing the same descriptor number twice.
    stdin_ = -1;
  }
  // Exit status, or -1 when it has not ended within the time.
  int wait_exit() {
    int status = 0;
    // WNOHANG returns 0 while the child still runs, so only the call that reaps it matches the pid
    // and fills in status.
    ended_ = wait_for([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 15);
    return ended_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string file(const std::string& name) { return read_file(dir_ + "/" + name); }
  void remove(const std::string& name) { unlink((dir_ + "/" + name).c_str()); }
  pid_t pid() const { return pid_; }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  bool ended_ = false;
};

// The text dump: 30 lines, and `text` on one of them.
bool text_screen_holds(const std::string& dump, const std::string& text) {
  return std::count(dump.begin(), dump.end(), '\n') == 30 && dump.back() == '\n' &&
         dump.find(text) != std::string::npos;
}

TEST(HeadlessDisplay, ReadsKeysFromStandardInputAndWritesThePngWhenRestored) {
  HeadlessDemo demo;
  demo.type("a\x1b[A\x1bx\r");
  // The bytes form four keys: "a" is 97, Esc [ A is Up (0, 72), Esc x is Alt+X (0, 45) and the
  // carriage return is 13.
  ASSERT_TRUE(wait_for([&] { return demo.file("keys") == "97\n0\n72\n0\n45\n13\n"; }, 10))
      << demo.file("keys");
  EXPECT_TRUE(demo.file("screen.png").empty());
  ASSERT_EQ(kill(demo.pid(), SIGUSR1), 0);
  // The text is written after the PNG.
  EXPECT_TRUE(wait_for([&] { return !demo.file("screen.txt").empty(); }, 10));
  EXPECT_TRUE(is_png(demo.file("screen.png")));
  EXPECT_TRUE(text_screen_holds(demo.file("screen.txt"), "CONSOLE DEMO - STATUS FRAME"))
      << demo.file("screen.txt");
  // With the first pair gone, the files checked after the exit can only have been written after
  // this point.
  demo.remove("screen.png");
  demo.remove("screen.txt");
  demo.type("\x1b[18~");  // F7
  EXPECT_EQ(demo.wait_exit(), 0);
  EXPECT_EQ(demo.file("keys"), "97\n0\n72\n0\n45\n13\n0\n65\n");
  EXPECT_TRUE(is_png(demo.file("screen.png")));
  EXPECT_TRUE(text_screen_holds(demo.file("screen.txt"), "Baud Rate = 9600"));
}

// Closed input must neither end the demo nor make up keys: it logs the Esc as 27 and runs on until
// SIGTERM, which still gives exit status 0.
TEST(HeadlessDisplay, EndOfInputLeavesItWaitingUntilASignal) {
  HeadlessDemo demo;
  demo.type("\x1b");  // a lone Esc, then nothing more ever comes
  demo.close_stdin();
  ASSERT_TRUE(wait_for([&] { return demo.file("keys") == "27\n"; }, 10)) << demo.file("keys");
  ASSERT_EQ(kill(demo.pid(), SIGTERM), 0);
  EXPECT_EQ(demo.wait_exit(), 0);
}

}  // namespace
}  // namespace zeltra::e2e
