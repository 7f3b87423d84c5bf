// Every refused key says why on row 28 until the next key; a key that does nothing on
// purpose says nothing.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "commands/refusal.h"
#include "platform/keys.h"
#include "program_fixture.h"
#include "screens/message_line.h"

namespace zeltra::integration {
namespace {

class RefusalNotice : public ProgramOnTheLine {
 protected:
  void key(int scan) {
    vp.key_at(vp.elapsed_us(), scan);
    run_for(kSecond / 2);
  }
  void type(const char* chars) {
    vp.type_at(vp.elapsed_us(), chars);
    run_for(kSecond / 2);
  }
  std::string row28() {
    std::string s = text_at(kMessageRow, 1, 80);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  void expect_refusal(std::string_view why) {
    EXPECT_EQ(row28(), why);
    EXPECT_EQ(colour_at(kMessageRow, 1), p.core.colours.alarm_colour);
  }
};

TEST_F(RefusalNotice, PageKeysDuringAnEditSayHowToEndIt) {
  start(true);
  run_for(5 * kSecond);
  type("6");  // an edit of the switch unit's first field opens
  ASSERT_EQ(p.commands.field_edit_active, 1);
  for (int scan : {keys::kF2, keys::kF5, keys::kAltX, keys::kF6, keys::kHome, keys::kDown}) {
    key(scan);
    EXPECT_EQ(p.screens.current_screen, Screen::Status) << scan;
    expect_refusal(kEditOpenRefusal);
  }
  type("\t");
  expect_refusal(kEditOpenRefusal);
  // The notice stood in the edit marker's place; the next key that acts brings it back.
  key(keys::kRight);
  EXPECT_EQ(row28().rfind("EDIT ", 0), 0u) << row28();
  EXPECT_EQ(colour_at(kMessageRow, 1), p.core.colours.select_colour);
  // Esc takes the marker away with the edit; the next page key acts.
  type("\x1b");
  EXPECT_EQ(row28(), "");
  EXPECT_EQ(p.commands.field_edit_active, 0);
  key(keys::kF2);
  EXPECT_EQ(p.screens.current_screen, Screen::Preselect);
}

TEST_F(RefusalNotice, OpenTerminalListHoldsThePageKeysAndSaysSo) {
  start(false);
  key(keys::kF4);
  key(keys::kAltB);
  key(keys::kF1);
  EXPECT_EQ(p.screens.current_screen, Screen::Terminal);
  expect_refusal(kEditOpenRefusal);
}

struct OffPageCase {
  const char* name;
  int page_key;  // the key that brings the page up (0: the status page as it starts)
  int refused;
};

TEST_F(RefusalNotice, F6F8AndF9WhereTheyDoNothingSaySo) {
  const OffPageCase cases[] = {
      {"F6 on the pre-select page", keys::kF2, keys::kF6},
      {"F6 on the fault log", keys::kF5, keys::kF6},
      {"F8 on the status page", 0, keys::kF8},
      {"F9 on the comm/util page", keys::kF3, keys::kF9},
      {"F9 in terminal mode", keys::kF4, keys::kF9},
      {"F8 on the key page", keys::kAltK, keys::kF8},
  };
  start(true);
  for (const OffPageCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.page_key == keys::kAltK) key(keys::kF4);
    if (c.page_key != 0) key(c.page_key);
    key(c.refused);
    expect_refusal(kNotOnThisPage);
    key(keys::kF4);  // leaves the key page too; every other key of the table starts afresh
    key(keys::kF1);
    EXPECT_EQ(row28(), "");
  }
}

TEST_F(RefusalNotice, EnterWhileAFrameWaitsKeepsTheLineAndSaysSo) {
  start(true);
  run_for(5 * kSecond);
  key(keys::kF4);
  equipment().switch_unit().silent = true;
  const std::size_t before = frames().size();
  type("<1/et_\r");
  type("<1/lm_\r");
  expect_refusal(kWaitingRefusal);
  EXPECT_STREQ(p.commands.terminal.terminal_line, "<1/LM_");
  EXPECT_EQ(frames().size(), before + 1);
  // Once the first frame has had its time-out, Enter sends the line kept.
  equipment().switch_unit().silent = false;
  run_for(5 * kSecond);
  type("\r");
  EXPECT_EQ(row28(), "");
  EXPECT_EQ(frames().back(), "1/LM_");
}

TEST_F(RefusalNotice, KeysThatDoNothingOnPurposeStaySilent) {
  start(true);
  run_for(5 * kSecond);
  key(keys::kF4);
  key(keys::kLeft);  // nothing to move in terminal mode
  key(keys::kAltK);
  key(keys::kF7);  // the key page is left with F4 or Alt-X
  key(keys::kF1);
  EXPECT_EQ(row28(), "");
  EXPECT_EQ(p.screens.current_screen, Screen::Keys);
}

}  // namespace
}  // namespace zeltra::integration
