// The terminal presenter on a real pseudo-terminal: the size it needs, what it leaves behind.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <cstdlib>
#include <string>
#include <thread>

#include "adapters/terminal_presenter.h"
#include "platform/console_model.h"

namespace zeltra {
namespace {

// A pseudo-terminal of a given size whose output is read (and kept) by a thread, so that
// the presenter never blocks on a full buffer.
class Pty {
 public:
  Pty(int rows, int cols) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    resize(rows, cols);
    reader_ = std::thread([this] {
      char buf[4096];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) break;
        std::lock_guard<std::mutex> lock(mu_);
        output_.append(buf, static_cast<std::size_t>(n));
      }
    });
  }
  ~Pty() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  void resize(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(slave_, TIOCSWINSZ, &ws);
  }
  bool ok() const { return slave_ >= 0; }
  int slave() const { return slave_; }
  std::string output() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard<std::mutex> lock(mu_);
    return output_;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::atomic<bool> stop_{false};
  std::thread reader_;
  std::mutex mu_;
  std::string output_;
};

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag;
}

// A terminal that does not grow when asked is refused, and left as it was: nothing but the
// request was written to it.
TEST(TerminalPresenterPty, TooSmallTerminalFailsAndLeavesItUntouched) {
  setenv("TERM", "xterm-256color", 0);
  Pty pty(20, 60);
  ASSERT_TRUE(pty.ok());
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
  TerminalPresenter t(pty.slave(), pty.slave());
  EXPECT_FALSE(t.start());
  EXPECT_FALSE(t.active());
  EXPECT_TRUE(t.refused_for_size());
  // The operator is told what is wrong and what to do, not only that the display mode failed.
  EXPECT_EQ(t.start_failure(),
            "the terminal is 60 x 20 and did not grow when asked; 80 x 30 needed: make it larger");
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
  EXPECT_TRUE(same_modes(before, after));
  EXPECT_EQ(pty.output(), "\x1b[8;30;80t");
}

// A default 80 x 24 terminal that honours the window-size request (as most emulators do)
// grows to 80 x 30 and the picture starts.
TEST(TerminalPresenterPty, AnEightyByTwentyFourTerminalIsAskedToGrowAndStarts) {
  setenv("TERM", "xterm-256color", 0);
  Pty pty(24, 80);
  ASSERT_TRUE(pty.ok());
  std::atomic<bool> done{false};
  std::thread emulator([&] {
    while (!done) {
      if (pty.output().find("\x1b[8;30;80t") != std::string::npos) {
        pty.resize(30, 80);
        return;
      }
    }
  });
  TerminalPresenter t(pty.slave(), pty.slave());
  const bool started = t.start();
  done = true;
  emulator.join();
  EXPECT_TRUE(started) << t.start_failure();
  EXPECT_FALSE(t.refused_for_size());
}

TEST(TerminalPresenterPty, StartsOnEightyByThirtyAndRestoresTheModes) {
  setenv("TERM", "xterm-256color", 0);
  Pty pty(30, 80);
  ASSERT_TRUE(pty.ok());
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
  {
    TerminalPresenter t(pty.slave(), pty.slave());
    ASSERT_TRUE(t.start());
    termios during{};
    ASSERT_EQ(tcgetattr(pty.slave(), &during), 0);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
    Console c;
    c.set_video_mode(2);
    c.set_text_position(5, 10);
    c.write_text("HELLO");
    t.present(c);
    EXPECT_FALSE(c.any_dirty());
    EXPECT_NE(pty.output().find("HELLO"), std::string::npos);

    // Made smaller: a notice until it is large enough again, then everything redrawn.
    pty.resize(24, 80);
    t.resized();
    EXPECT_TRUE(t.too_small());
    t.present(c);
    EXPECT_NE(pty.output().find(TerminalPresenter::kTooSmallNotice), std::string::npos);
    pty.resize(30, 80);
    t.resized();
    EXPECT_FALSE(t.too_small());
    const std::size_t mark = pty.output().size();
    t.present(c);
    EXPECT_NE(pty.output().find("HELLO", mark), std::string::npos);
  }  // the destructor ends it
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
  EXPECT_TRUE(same_modes(before, after));
}

// Where the locale cannot show UTF-8 (LC_ALL=C) or the terminal is a VT100, the frame's
// corners and lines come from the terminal's line-drawing set (shifted in with SO, as both
// terminal descriptions say), never as UTF-8 bytes, and the text stays as it is.
TEST(TerminalPresenterPty, WithoutUtf8TheFramesUseTheLineDrawingSet) {
  struct Case {
    const char* term;
    const char* lc_all;
  };
  for (const Case& k : {Case{"linux", "C"}, Case{"vt100", "C"}, Case{"vt100", "C.UTF-8"}}) {
    SCOPED_TRACE(std::string(k.term) + " " + k.lc_all);
    const std::string old_term = std::getenv("TERM") != nullptr ? std::getenv("TERM") : "";
    setenv("TERM", k.term, 1);
    setenv("LC_ALL", k.lc_all, 1);
    Pty pty(30, 80);
    ASSERT_TRUE(pty.ok());
    {
      TerminalPresenter t(pty.slave(), pty.slave());
      ASSERT_TRUE(t.start());
      EXPECT_FALSE(t.utf8());
      Console c;
      c.set_video_mode(2);
      c.set_draw_colour(15);
      c.rectangle(false, 4, 8, 300, 200);
      c.set_text_position(5, 10);
      c.write_text("HELLO");
      t.present(c);
      const std::string out = pty.output();
      EXPECT_NE(out.find("HELLO"), std::string::npos);
      EXPECT_NE(out.find('\x0e'), std::string::npos) << "no shift into the line-drawing set";
      EXPECT_NE(out.find("lq"), std::string::npos) << "no upper left corner and line";
      EXPECT_EQ(out.find("\xe2\x94"), std::string::npos) << "UTF-8 box characters written";
    }
    unsetenv("LC_ALL");
    setenv("TERM", old_term.c_str(), 1);
  }
}

// A UTF-8 locale on a terminal that shows it keeps the box-drawing characters.
TEST(TerminalPresenterPty, AUtf8LocaleKeepsTheBoxCharacters) {
  setenv("TERM", "xterm-256color", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  Pty pty(30, 80);
  ASSERT_TRUE(pty.ok());
  {
    TerminalPresenter t(pty.slave(), pty.slave());
    ASSERT_TRUE(t.start());
    EXPECT_TRUE(t.utf8());
    Console c;
    c.set_video_mode(2);
    c.set_draw_colour(15);
    c.rectangle(false, 4, 8, 300, 200);
    t.present(c);
    EXPECT_NE(pty.output().find("\xe2\x94\x8c"), std::string::npos) << "no ┌";
  }
  unsetenv("LC_ALL");
}

TEST(TerminalPresenterPty, TitleTakesXtermsSequenceAndTheOldTitleComesBack) {
  const char* term = std::getenv("TERM");
  const std::string kept = term != nullptr ? term : "";
  setenv("TERM", "xterm-256color", 1);
  Pty pty(30, 80);
  ASSERT_TRUE(pty.ok());
  {
    TerminalPresenter t(pty.slave(), pty.slave());
    t.set_title("ZELTRA COM1 /dev/tty\x1b]0;x\aS0");  // kept until the start
    ASSERT_TRUE(t.start());
    // The terminal's own title is saved first; nothing of the path can end the sequence.
    EXPECT_NE(pty.output().find("\x1b[22;2t\x1b]2;ZELTRA COM1 /dev/tty?]0;x?S0\a"),
              std::string::npos);
    t.stop();
    EXPECT_NE(pty.output().find("\x1b[23;2t"), std::string::npos);
  }
  // A terminal that does not know the sequence is not sent it.
  setenv("TERM", "linux", 1);
  Pty plain(30, 80);
  ASSERT_TRUE(plain.ok());
  {
    TerminalPresenter t(plain.slave(), plain.slave());
    ASSERT_TRUE(t.start());
    t.set_title("ZELTRA COM1 /dev/ttyS0");
    t.stop();
    EXPECT_EQ(plain.output().find("\x1b]2;"), std::string::npos);
  }
  if (kept.empty()) {
    unsetenv("TERM");
  } else {
    setenv("TERM", kept.c_str(), 1);
  }
}

}  // namespace
}  // namespace zeltra
