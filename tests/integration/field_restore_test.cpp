// Every way an edit ends without a new value (a refused address, Esc, a LOCK or ERR refusal,
// Enter with nothing edited, "Acquire Comm?" answered with anything but YES) shows the
// field's old value again at once, and it stays shown through the polls that follow.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/keys.h"
#include "program_fixture.h"
#include "state/fields.h"

namespace zeltra::integration {
namespace {

struct RestoreCase {
  const char* name;
  int page_key;    // F1 or F3
  int tabs;        // unit columns to the right of the first
  int downs;       // fields down from the unit's first
  bool locked;     // Unit A locked at its front panel
  const char* typed;
  int row, col;
  const char* shown;  // the field's text on screen afterwards
};

void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

const RestoreCase kCases[] = {
    {"RefusedAddressLetter", keys::kF3, 0, 0, false, "x\r", 6, 18, "1  "},
    {"RefusedAddressDigitsAndLetter", keys::kF3, 0, 0, false, "1a\r", 6, 18, "1  "},
    {"EscOnAFrequency", keys::kF1, 1, 0, false, "62\x1b", 7, 35, "6175.0 "},
    {"ErrForAnOutOfRangeValue", keys::kF1, 1, 0, false, "9999.0\r", 7, 35, "6175.0 "},
    {"LockOfALockedUnit", keys::kF1, 1, 0, true, "6200.0\r", 7, 35, "6175.0 "},
    {"EnterWithNothingEdited", keys::kF1, 1, 0, false, "\r", 7, 35, "6175.0 "},
    {"AcquireAnsweredWithoutYes", keys::kF3, 1, 3, false, "X\r", 10, 46, "NO "},
};

class FieldRestore : public ProgramOnTheLine,
                     public ::testing::WithParamInterface<RestoreCase> {
 protected:
  void key(int scan) {
    vp.key_at(vp.elapsed_us() + kSecond / 10, scan);
    run_for(kSecond);
  }
  // The keys, then running until the last of them has been read (a poll under way holds
  // them back) and half a second more.
  void type_and_settle(const char* chars) {
    const int64_t at = vp.elapsed_us() + kSecond / 10;
    vp.type_at(at, chars);
    run_until(at + 10 * kSecond, [&] { return vp.elapsed_us() > at && !vp.key_waiting(); });
    run_for(kSecond / 2);
  }
};

TEST_P(FieldRestore, TheOldValueShowsAtOnceAndStays) {
  const RestoreCase& c = GetParam();
  start(true);
  run_for(20 * kSecond);
  vp.key_at(vp.elapsed_us() + kSecond / 10, c.page_key);
  run_for(15 * kSecond);
  equipment().transceiver(sim::UnitId::A).locked = c.locked;
  key(keys::kHome);
  for (int i = 0; i < c.tabs; ++i) type_and_settle("\t");
  for (int i = 0; i < c.downs; ++i) key(keys::kDown);
  ASSERT_EQ(text_at(c.row, c.col, std::string(c.shown).size()), c.shown) << "before the edit";

  type_and_settle(c.typed);
  EXPECT_EQ(text_at(c.row, c.col, std::string(c.shown).size()), c.shown) << "half a second after";
  run_for(40 * kSecond);
  EXPECT_EQ(text_at(c.row, c.col, std::string(c.shown).size()), c.shown) << "40 s after";
  EXPECT_EQ(p.commands.field_edit_active, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryPath, FieldRestore, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zeltra::integration
