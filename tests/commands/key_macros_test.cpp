// Key-definition page keys: editing the macros, and the key file they save.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "commands/key_macros.h"
#include "terminal_fixture.h"

namespace zeltra::test {
namespace {

struct EditCase {
  const char* what;
  const char* script;  // after Alt-K
  int slot;
  const char* macro;  // the slot's text afterwards
  int cursor_row, cursor_col;
};

TEST(KeyPage, EditingAndStoring) {
  const EditCase cases[] = {
      // Enter stores the row's macro and goes on to the next row, as Down does.
      {"typed and stored, upper-cased", "<1/et_^m\r", 0, "<1/ET_^M", 9, 58},
      {"not stored without Enter", "<1/ET_", 0, "none", 8, 64},
      {"a blank ends the stored text", "ab cd\r", 0, "AB", 9, 58},
      {"Up from the first row is the last", "{U}xy\r", 9, "XY", 8, 58},
      {"Down from the last row is the first", "{U}{D}xy\r", 0, "XY", 9, 58},
      {"Down selects the next", "{D}{D}q\r", 2, "Q", 11, 58},
      {"nineteen characters at most", "abcdefghijklmnopqrstuvw\r", 0,
       "ABCDEFGHIJKLMNOPQRS", 9, 58},
      {"typing over the text ends it there", "{R}{R}{R}x\r", 0, "nonX", 9, 58},
      {"past the end the gap is blank, so cut", "{R}{R}{R}{R}{R}{R}z\r", 0, "none", 9, 58},
      {"left and right stay within the line", "{L}{L}a{R}{L}{L}b\r", 0, "B", 9, 58},
      {"backspace erases before the position", "abc\bd\r", 0, "ABD", 9, 58},
      {"backspace at the first position does nothing", "\b\b\r", 0, "none", 9, 58},
      {"an emptied line stores an empty macro", "a\b\r", 0, "", 9, 58},
      {"the next text goes to the next row", "ab\rcd\r", 1, "CD", 10, 58},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalFixture fx;
    fx.run("{K}");
    fx.run(c.script);
    EXPECT_STREQ(fx.p.commands.terminal.key_macros[c.slot], c.macro);
    EXPECT_EQ(fx.vp.console().cursor_row(), c.cursor_row);
    EXPECT_EQ(fx.vp.console().cursor_col(), c.cursor_col);
  }
}

TEST(KeyPage, StoredRowShowsWhatWasStored) {
  TerminalFixture fx;
  fx.run("{K}ab cd\r");
  EXPECT_EQ(fx.text(8, 58, 6), "AB    ");
  // What was typed on a row and not stored leaves the screen when another row is chosen.
  fx.run("xyz{D}");
  EXPECT_EQ(fx.text(9, 58, 6), "none  ");
}

TEST(KeyPage, SaveWritesTheFileAndSaysSo) {
  TerminalFixture fx;
  fx.run("{K}<1/et_^m\r{D}<2/lm_\r{S}");
  EXPECT_EQ(fx.text(19, 51, 13), "Changes Saved");
  EXPECT_EQ(file_text(kKeyFile),
            "<Alt>0 -\t\"<1/ET_^M\"\n<Alt>1 -\t\"none\"\n<Alt>2 -\t\"<2/LM_\"\n"
            "<Alt>3 -\t\"none\"\n<Alt>4 -\t\"none\"\n<Alt>5 -\t\"none\"\n<Alt>6 -\t\"none\"\n"
            "<Alt>7 -\t\"none\"\n<Alt>8 -\t\"none\"\n<Alt>9 -\t\"none\"\n");
  EXPECT_EQ(fx.vp.console().cursor_row(), 11);
  // The next stored line takes the message away.
  fx.run("q\r");
  EXPECT_EQ(fx.text(19, 51, 13), "             ");
}

TEST(KeyPage, ClearAllSavesTenNones) {
  TerminalFixture fx;
  std::strcpy(fx.p.commands.terminal.key_macros[4], "<1/ET_");
  fx.run("{K}{D}{D}{C}y");  // Alt-C asks first
  for (const auto& m : fx.p.commands.terminal.key_macros) EXPECT_STREQ(m, "none");
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += "<Alt>" + std::to_string(i) + " -\t\"none\"\n";
  EXPECT_EQ(file_text(kKeyFile), ten);
  EXPECT_EQ(fx.text(12, 58, 6), "none  ");
  EXPECT_EQ(fx.vp.console().cursor_row(), 8);
}

TEST(KeyPage, OnlyF4AndAltXLeave) {
  for (const char* key : {"{F1}", "{F2}", "{F3}", "{F5}", "{F7}", "{B}", "{P}", "{1}"}) {
    TerminalFixture fx;
    fx.run("{K}");
    fx.run(key);
    EXPECT_EQ(fx.p.screens.current_screen, Screen::Keys) << key;
    EXPECT_EQ(fx.p.core.exit_requested, 0) << key;
    EXPECT_EQ(fx.sent(), "") << key;
  }
  for (const char* key : {"{F4}", "{X}"}) {
    TerminalFixture fx;
    std::strcpy(fx.p.commands.terminal.key_macros[0], "<1/ET_");
    fx.run("{K}");
    fx.run(key);
    EXPECT_EQ(fx.p.screens.current_screen, Screen::Terminal) << key;
    // Back on the terminal page the line starts afresh: the macro loaded for editing is
    // not sent by the next Enter.
    fx.run("\r");
    EXPECT_EQ(fx.sent(), "\r") << key;
  }
}

}  // namespace
}  // namespace zeltra::test
