/*
 * Drives read_line with keys that arrive on the test platform's clock, then checks the returned
 * line against the cells and text position of the console. Keys are scheduled before the call,
 * because read_line returns only after Enter or when the program must end. Each script also
 * schedules that end, so a line without Enter still comes back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>

#include "console_test_util.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "support/test_platform.h"

namespace zeltra {
namespace {

using test::TestPlatform;

// Keys that come one a millisecond from now on, so read_line must idle to get each of them;
// once they have all come, the program is told to end.
void keys_to_come(TestPlatform& pf, const std::deque<int>& keys) {
  // Times count from the present moment, so a test can schedule more keys after a first read_line.
  int64_t t = pf.elapsed_us();
  for (const int k : keys) {
    t += 1'000;
    // Building the string by count lets key 0, the first half of an extended key, through as a
    // real byte.
    pf.type_at(t, std::string(1, static_cast<char>(k)));
  }
  pf.stop_at(t + 1'000);
}

struct KeysPlatform : TestPlatform {
  explicit KeysPlatform(const std::deque<int>& keys) { keys_to_come(*this, keys); }
};

std::deque<int> typed(const std::string& s) { return {s.begin(), s.end()}; }

TEST(ReadLine, EchoesAtTheTextPositionInTheTextColour) {
  KeysPlatform pf(typed("Yes\r"));
  pf.console().set_text_position(5, 57);
  pf.console().set_text_colour(14);
  EXPECT_EQ(read_line(pf, 148), "Yes");
  EXPECT_TRUE(test::cell_shows(pf.console(), 5, 57, 'Y', 14));
  EXPECT_TRUE(test::cell_shows(pf.console(), 5, 59, 's', 14));
  EXPECT_FALSE(pf.console().cell(5, 60).text);
  EXPECT_EQ(pf.console().get_text_position().col, 60);
  EXPECT_GE(pf.idles, 4);  // it waited for every key
}

TEST(ReadLine, BackspaceTakesBackTextAndEcho) {
  struct Case {
    const char* name;
    std::deque<int> keys;
    std::string line;
    std::string screen;  // row 1 from column 1
  };
  // Backspaces on an empty line do nothing. An extended key is 0 and a second byte, and both must
  // be swallowed, or the second could end up in the line.
  const Case cases[] = {
      {"edit", {'a', 'b', 8, 'c', 13}, "ac", "ac"},
      {"too many", {'a', 8, 8, 8, 'z', 13}, "z", "z"},
      {"all gone", {'a', 'b', 8, 8, 13}, "", "  "},
      {"extended keys ignored", {'1', 0, keys::kLeft, 0, keys::kF1, '2', 13}, "12", "12"},
      {"controls ignored", {'1', 9, 27, 10, '2', 13}, "12", "12"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    KeysPlatform pf(k.keys);
    EXPECT_EQ(read_line(pf, 20), k.line);
    std::string shown;
    for (std::size_t i = 0; i < k.screen.size(); ++i) {
      const Cell& cell = pf.console().cell(1, int(i) + 1);
      // A cell that was never written gives a dot, so "all gone" passes only if the erased cells
      // hold written spaces.
      shown += cell.text ? char(cell.ch) : '.';
      EXPECT_TRUE(test::cell_shows(pf.console(), 1, int(i) + 1, uint8_t(k.screen[i]), 15));
    }
    EXPECT_EQ(shown, k.screen);
    EXPECT_EQ(pf.console().get_text_position().col, int(k.line.size()) + 1);
  }
}

TEST(ReadLine, BackspaceWorksAcrossARowWrap) {
  KeysPlatform pf(typed("abcdef\b\b\b\r"));
  pf.console().set_text_window(1, 1, 30, 80);
  // From column 78, "abc" fills the row to column 80 and "def" lands in columns 1 to 3 of row 2.
  // The three backspaces take back just "def", which leaves the position at the start of row 2.
  pf.console().set_text_position(1, 78);
  EXPECT_EQ(read_line(pf, 20), "abc");
  EXPECT_TRUE(test::cell_shows(pf.console(), 1, 80, 'c', 15));
  EXPECT_TRUE(test::cell_blank(pf.console(), 2, 1));
  EXPECT_TRUE(test::cell_blank(pf.console(), 2, 3));
  // The next character goes where the taken-back 'd' was.
  keys_to_come(pf, typed("X\r"));
  EXPECT_EQ(read_line(pf, 20), "X");
  EXPECT_TRUE(test::cell_shows(pf.console(), 2, 1, 'X', 15));
}

TEST(ReadLine, KeepsAtMostCapacityMinusOneAndEchoesNoMore) {
  const std::string input(300, 'k');
  KeysPlatform pf(typed(input + "\r"));
  const std::string line = read_line(pf, 148);
  EXPECT_EQ(line, std::string(147, 'k'));
  int echoed = 0;
  // Counts text cells on the whole screen, since 147 characters run over from the first row into
  // the second: 80 and then 67.
  for (int r = 1; r <= 30; ++r)
    for (int c = 1; c <= 80; ++c) echoed += pf.console().cell(r, c).text;
  EXPECT_EQ(echoed, 147);
  KeysPlatform none(typed("abc\r"));
  // Capacities 0 and 1 both leave room for no character, so the line is empty although keys are
  // coming.
  EXPECT_EQ(read_line(none, 0), "");
  EXPECT_EQ(read_line(none, 1), "");
}

TEST(ReadLine, ReturnsWhatItHasWhenTheProgramMustEnd) {
  KeysPlatform pf(typed("ab"));  // no Enter: then the program must end
  EXPECT_EQ(read_line(pf, 10), "ab");
}

}  // namespace
}  // namespace zeltra
