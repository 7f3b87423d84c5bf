// The demo program on the real platform in a real terminal: tmux, send-keys, capture-pane.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e_util.h"

namespace zeltra::e2e {
namespace {

// One tmux server on its own socket, running the demo in one pane of a given size. The
// pane's shell records the demo's exit status (tmux does not always report it) and stays.
class TmuxDemo {
 public:
  // Builds one command line that passes through several shells. The demo's error output and exit
  // status go to files in dir_, and the final sleep keeps the pane open so that it can still be
  // inspected after the demo has ended.
  TmuxDemo(int cols, int rows) : dir_(temp_dir()) {
    // The process id separates test programs running at once, the counter separates the demos
    // within one.
    socket_ = "zeltra-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++counter());
    // The backslash before $? is for the shell started by popen: inside double quotes it would
    // otherwise expand $? before tmux even starts. The single quotes then hold it back until the
    // inner sh has run the demo.
    const std::string inner = "LANG=C.UTF-8 ZELTRA_DISPLAY=terminal ZELTRA_DEMO_KEYS=" + dir_ +
                              "/keys ZELTRA_DEMO_PID=" + dir_ + "/pid " CONSOLE_DEMO_PATH
                              " 2>" + dir_ + "/stderr; echo \\$? >" + dir_ + "/status; exec sleep 600";
    // The empty configuration keeps a user's own tmux settings out of the test, and a detached
    // session takes its size from -x and -y.
    run("tmux -L " + socket_ + " -f /dev/null new-session -d -x " + std::to_string(cols) + " -y " +
        std::to_string(rows) + " \"sh -c '" + inner + "'\"");
  }
  // The server goes first, and with it the pane; only then is the directory its shell writes to
  // removed.
  ~TmuxDemo() {
    run("tmux -L " + socket_ + " kill-server 2>/dev/null");
    run("rm -rf " + dir_);
  }
  std::string tmux(const std::string& args) { return run("tmux -L " + socket_ + " " + args); }
  std::vector<std::u32string> screen() {
    std::vector<std::u32string> lines;
    std::string text = tmux("capture-pane -p");
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t nl = text.find('\n', start);
      // A last line without a newline runs to the end of the text.
      if (nl == std::string::npos) nl = text.size();
      lines.push_back(from_utf8(text.substr(start, nl - start)));
      start = nl + 1;
    }
    return lines;
  }
  // The character at a 1-based (row, col) of the pane, U+0000 when there is none.
  char32_t at(int row, int col) {
    const auto lines = screen();
    if (row < 1 || row > static_cast<int>(lines.size())) return 0;
    const std::u32string& l = lines[static_cast<std::size_t>(row - 1)];
    // capture-pane drops trailing blanks, so a column past the end of a captured line reads as a
    // space.
    return col >= 1 && col <= static_cast<int>(l.size()) ? l[static_cast<std::size_t>(col - 1)] : U' ';
  }
  bool screen_has(const std::string& s) { return tmux("capture-pane -p").find(s) != std::string::npos; }
  std::string file(const std::string& name) { return read_file(dir_ + "/" + name); }
  // The shell writes the status file only after the demo has returned, so content in it means the
  // demo is over, even though the pane lives on.
  bool exited() { return !file("status").empty(); }
  int status() { return std::atoi(file("status").c_str()); }
  // tmux's view of the pane: the alternate screen left, the cursor visible again.
  bool terminal_restored() {
    // Format variables: alternate_on is 0 on the normal screen, cursor_flag is 1 while the cursor
    // is shown.
    return tmux("display -p '#{alternate_on} #{cursor_flag}'") == "0 1\n";
  }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::string dir_;
  std::string socket_;
};

class TmuxTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!tool_available("tmux")) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(TmuxTest, KeysArriveAsTheirCodesAndTheFrameAsBoxCharacters) {
  TmuxDemo demo(80, 30);
  ASSERT_TRUE(wait_for([&] { return demo.screen_has("Keys:"); })) << demo.tmux("capture-pane -p");
  // Shows that the check can fail while the demo is running, which gives the same check after F7
  // its meaning.
  EXPECT_FALSE(demo.terminal_restored());

  struct Box {
    int row, col;
    char32_t ch;
  };
  // Cells are 8 x 16 pixels, counted from 1. The panel edge at x = 211 falls in column 211 / 8 + 1
  // = 27 and the next at 216 in column 28; y = 35 and 39 both fall in row 3. There the double
  // outer line and a panel's single side share a cell, hence the joined characters.
  const Box boxes[] = {{3, 1, U'╔'}, {3, 2, U'═'}, {3, 27, U'╤'}, {3, 28, U'╤'}, {3, 80, U'╗'},
                       {10, 1, U'║'}, {10, 27, U'│'}, {10, 54, U'│'}, {10, 80, U'║'},
                       {25, 1, U'╚'}, {25, 53, U'╧'}, {25, 80, U'╝'}, {5, 3, U'B'}, {1, 25, U'C'}};
  for (const Box& b : boxes) {
    EXPECT_EQ(static_cast<uint32_t>(demo.at(b.row, b.col)), static_cast<uint32_t>(b.ch))
        << "(" << b.row << ", " << b.col << ")\n" << demo.tmux("capture-pane -p");
  }
  // The choice-field mark is the underline of its letter only.
  const std::string styled = demo.tmux("capture-pane -p -e -S 4 -E 4");
  EXPECT_NE(styled.find("\x1b[4m"), std::string::npos) << styled;

  // One key at a time: an Esc with a key right behind it would be Alt and that key.
  const char* keys[] = {"F1", "M-b", "M-1", "Home", "Up", "Down", "Left", "Right",
                        "Escape", "BSpace", "Enter", "Tab", "Space", "M-X", "F9"};
  for (const char* k : keys) {
    demo.tmux(std::string("send-keys ") + k);
    usleep(120'000);
  }
  const std::string want =
      "0\n59\n0\n48\n0\n120\n0\n71\n0\n72\n0\n80\n0\n75\n0\n77\n27\n8\n13\n9\n32\n0\n45\n0\n67\n";
  // Waiting for the length rather than the exact text lets wrong codes of the same length fail at
  // once in the comparison below, with both strings printed.
  ASSERT_TRUE(wait_for([&] { return demo.file("keys").size() >= want.size(); }, 10)) << demo.file("keys");
  EXPECT_EQ(demo.file("keys"), want);
  // The demo also shows the codes on screen, separated by spaces; F9 was the last key, so its pair
  // ends the line.
  EXPECT_TRUE(wait_for([&] { return demo.screen_has("0 67"); }, 5));

  demo.tmux("send-keys F7");
  ASSERT_TRUE(wait_for([&] { return demo.exited(); }));
  EXPECT_EQ(demo.status(), 0) << demo.file("stderr");
  EXPECT_TRUE(wait_for([&] { return demo.terminal_restored(); }, 5));
  // The frame was drawn on the alternate screen, so leaving that takes its text away.
  EXPECT_FALSE(demo.screen_has("Keys:"));
}

TEST_F(TmuxTest, TooSmallTerminalFailsCleanly) {
  // Both dimensions are below the 80 x 30 used elsewhere; set_video_mode() then returns false and
  // main() returns 1 before drawing.
  TmuxDemo demo(60, 20);
  ASSERT_TRUE(wait_for([&] { return demo.exited(); }));
  EXPECT_EQ(demo.status(), 1);
  EXPECT_NE(demo.file("stderr").find("cannot set the video mode"), std::string::npos);
  EXPECT_TRUE(demo.terminal_restored());
  EXPECT_FALSE(demo.screen_has("Keys:"));
}

// Each signal gets a demo of its own. A status of 0 shows that main() left its loop and returned,
// since a process killed by the signal would give the shell a nonzero status.
TEST_F(TmuxTest, TerminationSignalEndsItInTheOrderlyWay) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    TmuxDemo demo(80, 30);
    // The demo writes its process id after drawing, so the text alone does not mean the file is
    // there yet.
    ASSERT_TRUE(wait_for([&] { return demo.screen_has("Keys:") && !demo.file("pid").empty(); }));
    const pid_t pid = std::atoi(demo.file("pid").c_str());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, sig), 0);
    ASSERT_TRUE(wait_for([&] { return demo.exited(); })) << "signal " << sig;
    EXPECT_EQ(demo.status(), 0) << "signal " << sig << ": " << demo.file("stderr");
    EXPECT_TRUE(wait_for([&] { return demo.terminal_restored(); }, 5)) << "signal " << sig;
  }
}

TEST_F(TmuxTest, ShrunkTerminalShowsANoticeUntilLargeEnough) {
  TmuxDemo demo(80, 30);
  ASSERT_TRUE(wait_for([&] { return demo.screen_has("Keys:"); }));
  demo.tmux("resize-window -x 70 -y 24");
  EXPECT_TRUE(wait_for([&] { return demo.screen_has("Terminal too small"); }, 5))
      << demo.tmux("capture-pane -p");
  demo.tmux("resize-window -x 80 -y 30");
  // Text from row 27 and the corner in row 3 together show that the frame came back as well as the
  // last lines.
  EXPECT_TRUE(wait_for([&] { return demo.screen_has("Keys:") && demo.at(3, 1) == U'╔'; }, 5))
      << demo.tmux("capture-pane -p");
}

}  // namespace
}  // namespace zeltra::e2e
