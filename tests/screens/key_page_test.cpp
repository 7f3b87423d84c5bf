// The key-definition page as it is drawn.
#include "screens/key_page.h"

#include <gtest/gtest.h>

#include <cstring>

#include "screens_fixture.h"

namespace zeltra::test {
namespace {

TEST(KeyPage, DrawnWithTheTenMacrosAndTheCursorOnTheFirst) {
  ScreenFixture fx;
  for (auto& m : fx.p.commands.terminal.key_macros) std::strcpy(m, "none");
  // Key 3 alone gets a different text, so a page that mixed up the keys or repeated one definition
  // would fail. The caret and the M are two ordinary characters here, which makes the text exactly
  // as long as the eight cells compared below.
  std::strcpy(fx.p.commands.terminal.key_macros[3], "<1/ET_^M");
  build_key_screen(fx.p);
  EXPECT_EQ(fx.p.screens.current_screen, Screen::Keys);
  EXPECT_EQ(fx.text(2, 24, 30), "KEY DEFINITION / MACROS SCREEN");
  EXPECT_EQ(fx.text(6, 41, 29), "Available Keys     Definition");
  // Key i stands on row 8 + i, so key 3 is on row 11. "none" is compared with four blanks behind
  // it, so leftovers after a short definition would show.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(fx.text(8 + i, 44, 11), "<Alt>" + std::to_string(i) + "   --");
    EXPECT_EQ(fx.text(8 + i, 58, 8), i == 3 ? "<1/ET_^M" : "none    ");
  }
  EXPECT_EQ(fx.text(5, 9, 17), "User Instructions");
  // The help says how a carriage return gets into a macro, and what Enter does.
  EXPECT_EQ(fx.text(11, 5, 27), "be transmitted; end it with");
  EXPECT_EQ(fx.text(12, 5, 27), "^ and M to send it at once.");
  EXPECT_EQ(fx.text(13, 5, 26), "Enter keeps it and goes on");
  EXPECT_EQ(fx.text(14, 5, 29), "to the next key; <ALT>S saves");
  EXPECT_EQ(fx.text(18, 5, 27), "use during future sessions!");
  EXPECT_EQ(fx.text(23, 4, 30), "<Alt>S - Save Key Definition, ");
  // Row 8, column 58 is the first character of key 0's definition.
  EXPECT_EQ(fx.con().cursor_row(), 8);
  EXPECT_EQ(fx.con().cursor_col(), 58);
}

}  // namespace
}  // namespace zeltra::test
