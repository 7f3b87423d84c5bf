#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>

#include "console_test_util.h"
#include "platform/keyboard.h"
#include "platform/keys.h"

namespace zeltra {
namespace {

// Keys arrive one per idle() call, so read_line must idle to get each of them.
class FakePlatform : public Platform {
 public:
  explicit FakePlatform(std::deque<int> keys) : pending_(std::move(keys)) {}
  Console& console() override { return console_; }
  bool set_video_mode() override { return true; }
  void restore_video_mode() override {}
  bool key_waiting() override { return !ready_.empty(); }
  int read_key() override {
    while (ready_.empty()) idle(INT64_MAX);
    const int k = ready_.front();
    ready_.pop_front();
    return k;
  }
  DateTime now() override { return {}; }
  int64_t monotonic_us() override { return 0; }
  [[noreturn]] SerialPort& serial() override { std::abort(); }
  [[noreturn]] SerialTimers& timers() override { std::abort(); }
  void idle(int64_t) override {
    ++idles_;
    if (pending_.empty()) {
      stopped_ = true;
      return;
    }
    ready_.push_back(pending_.front());
    pending_.pop_front();
  }
  bool termination_requested() override { return stopped_; }

  Console console_;
  std::deque<int> pending_, ready_;
  int idles_ = 0;
  bool stopped_ = false;
};

std::deque<int> typed(const std::string& s) { return {s.begin(), s.end()}; }

TEST(ReadLine, EchoesAtTheTextPositionInTheTextColour) {
  FakePlatform pf(typed("Yes\r"));
  pf.console_.set_text_position(5, 57);
  pf.console_.set_text_colour(14);
  EXPECT_EQ(read_line(pf, 148), "Yes");
  EXPECT_TRUE(test::cell_shows(pf.console_, 5, 57, 'Y', 14));
  EXPECT_TRUE(test::cell_shows(pf.console_, 5, 59, 's', 14));
  EXPECT_FALSE(pf.console_.cell(5, 60).text);
  EXPECT_EQ(pf.console_.get_text_position().col, 60);
  EXPECT_GE(pf.idles_, 4);  // it waited for every key
}

TEST(ReadLine, BackspaceTakesBackTextAndEcho) {
  struct Case {
    const char* name;
    std::deque<int> keys;
    std::string line;
    std::string screen;  // row 1 from column 1
  };
  const Case cases[] = {
      {"edit", {'a', 'b', 8, 'c', 13}, "ac", "ac"},
      {"too many", {'a', 8, 8, 8, 'z', 13}, "z", "z"},
      {"all gone", {'a', 'b', 8, 8, 13}, "", "  "},
      {"extended keys ignored", {'1', 0, keys::kLeft, 0, keys::kF1, '2', 13}, "12", "12"},
      {"controls ignored", {'1', 9, 27, 10, '2', 13}, "12", "12"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FakePlatform pf(k.keys);
    EXPECT_EQ(read_line(pf, 20), k.line);
    std::string shown;
    for (std::size_t i = 0; i < k.screen.size(); ++i) {
      const Cell& cell = pf.console_.cell(1, int(i) + 1);
      shown += cell.text ? char(cell.ch) : '.';
      EXPECT_TRUE(test::cell_shows(pf.console_, 1, int(i) + 1, uint8_t(k.screen[i]), 15));
    }
    EXPECT_EQ(shown, k.screen);
    EXPECT_EQ(pf.console_.get_text_position().col, int(k.line.size()) + 1);
  }
}

TEST(ReadLine, BackspaceWorksAcrossARowWrap) {
  FakePlatform pf(typed("abcdef\b\b\b\r"));
  pf.console_.set_text_window(1, 1, 30, 80);
  pf.console_.set_text_position(1, 78);
  EXPECT_EQ(read_line(pf, 20), "abc");
  EXPECT_TRUE(test::cell_shows(pf.console_, 1, 80, 'c', 15));
  EXPECT_TRUE(test::cell_blank(pf.console_, 2, 1));
  EXPECT_TRUE(test::cell_blank(pf.console_, 2, 3));
  // The next character goes where the taken-back 'd' was.
  pf.pending_ = typed("X\r");
  pf.stopped_ = false;
  EXPECT_EQ(read_line(pf, 20), "X");
  EXPECT_TRUE(test::cell_shows(pf.console_, 2, 1, 'X', 15));
}

TEST(ReadLine, KeepsAtMostCapacityMinusOneAndEchoesNoMore) {
  const std::string input(300, 'k');
  FakePlatform pf(typed(input + "\r"));
  const std::string line = read_line(pf, 148);
  EXPECT_EQ(line, std::string(147, 'k'));
  int echoed = 0;
  for (int r = 1; r <= 30; ++r)
    for (int c = 1; c <= 80; ++c) echoed += pf.console_.cell(r, c).text;
  EXPECT_EQ(echoed, 147);
  FakePlatform none(typed("abc\r"));
  EXPECT_EQ(read_line(none, 0), "");
  EXPECT_EQ(read_line(none, 1), "");
}

TEST(ReadLine, ReturnsWhatItHasWhenTheProgramMustEnd) {
  FakePlatform pf(typed("ab"));  // no Enter: the fake then reports termination
  EXPECT_EQ(read_line(pf, 10), "ab");
}

}  // namespace
}  // namespace zeltra
