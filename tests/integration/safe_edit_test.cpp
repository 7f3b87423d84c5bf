// The safe edit (the banner's late key, the EDIT line, the 30 s time-out) and the Y/N
// questions before hazardous commands, on the virtual platform against the equipment model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "program_fixture.h"

namespace zeltra::integration {
namespace {

// Drives the whole program with scripted keys in virtual time and checks how a field edit opens,
// waits, asks its question and ends. The tests start the program, usually let the polls fill the
// page, press keys, and then look at row 28, the edit flag, the stored data or the frames the
// equipment received. Whether a frame went out is judged from a mark, the frame count taken
// beforehand, so the mark has to be taken before the key under test.
class SafeEdit : public ProgramOnTheLine {
 protected:
  // Runs after the base constructor, which turns the questions off, so this later setting is the
  // one that stands.
  SafeEdit() { vp.set_confirm_hazardous(true); }
  // Keys go 0.1 s apart, the first 0.2 s from now because t is advanced before use. Up to eight
  // (0.2 to 0.9 s) fall inside the one-second run.
  void keys_at_once(std::initializer_list<int> scans) {
    int64_t t = vp.elapsed_us() + kSecond / 10;
    for (int s : scans) vp.key_at(t += kSecond / 10, s);
    run_for(kSecond);
  }
  void type(std::string_view chars, int64_t seconds = 1) {
    vp.type_at(vp.elapsed_us() + kSecond / 10, chars);
    run_for(seconds * kSecond);
  }
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an empty
  // string.
  std::string row28() { return text_at(28, 1, 80).substr(0, text_at(28, 1, 80).find_last_not_of(' ') + 1); }
  // Matches a whole frame, without "<" and CR, among those received from index mark on.
  bool sent_since(std::size_t mark, const std::string& frame) {
    const auto f = frames(mark);
    return std::find(f.begin(), f.end(), frame) != f.end();
  }
};

TEST_F(SafeEdit, AKeyJustAfterTheBannerClosedByItselfIsDropped) {
  // Has to be set before start(), which otherwise overwrites the banner's time-out stamp with -1.
  keep_banner_grace = true;
  start(true);
  type(" ", 1);  // meant for the banner: no edit of ULS opens
  EXPECT_EQ(p.commands.field_edit_active, 0);
  EXPECT_EQ(row28(), "");
  // The first space came 0.1 s after start-up and was dropped; the next comes at about 3.1 s and
  // must open an edit.
  run_for(2 * kSecond);
  type(" ", 1);  // later keys are the page's
  EXPECT_EQ(p.commands.field_edit_active, 1);
}

TEST_F(SafeEdit, AnOpenEditIsShownOnRow28UntilItEnds) {
  start(true);
  run_for(20 * kSecond);
  keys_at_once({keys::kHome, keys::kDown});  // ULM
  type(" ");
  EXPECT_EQ(row28(), "EDIT ULM: Enter sends, Esc cancels");
  EXPECT_EQ(colour_at(28, 1), p.core.colours.select_colour);
  type("\x1b");
  EXPECT_EQ(row28(), "");
  EXPECT_EQ(p.commands.field_edit_active, 0);
}

TEST_F(SafeEdit, AnEditWithoutAKeyFor30SecondsIsAbandonedAndEveryKeyRestartsTheWait) {
  start(true);
  run_for(20 * kSecond);
  keys_at_once({keys::kHome});
  const std::size_t mark = frames().size();
  type("\t62", 20);  // UCF of Unit A
  type("0", 20);  // 20 s after the first keys: the edit is still open, the wait restarted
  EXPECT_EQ(p.commands.field_edit_active, 1);
  // One frame is allowed, since a poll can still go out between the mark and the first digit.
  EXPECT_TRUE(frames(mark).size() <= 1u) << "polls wait while the edit is open";
  // Counted from the first type() call, the last key came at 20.1 s and the edit was still open at
  // 40 s. This run ends at 51 s, 30.9 s after that key, so the wait has just run out.
  run_for(11 * kSecond);
  EXPECT_EQ(p.commands.field_edit_active, 0);
  EXPECT_EQ(text_at(7, 35, 6), "6175.0");
  EXPECT_EQ(row28(), "");
  for (const auto& f : frames(mark)) EXPECT_EQ(f.find("UCF_"), std::string::npos) << f;
  const std::size_t after = frames().size();
  run_for(15 * kSecond);
  EXPECT_TRUE(sent_since(after, "2/PACOS_")) << "polling resumes";
}

struct HazardCase {
  const char* name;
  bool redundant;
  std::vector<int> select;  // scan codes that select the field (after F1 or F2)
  int page;                 // scan code of the page
  const char* keys;         // what edits it
  const char* question;
  const char* frame;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HazardCase.
void PrintTo(const HazardCase& c, std::ostream* os) { *os << c.name; }

class HazardousEdit : public SafeEdit, public ::testing::WithParamInterface<std::tuple<HazardCase, bool>> {};

TEST_P(HazardousEdit, AsksFirstAndSendsOnlyOnY) {
  const auto& [c, yes] = GetParam();
  start(c.redundant);
  run_for(20 * kSecond);
  keys_at_once({c.page});
  run_for(12 * kSecond);
  std::vector<int> sel = c.select;
  // One call per key gives each move its own second of main-loop passes.
  for (int s : sel) keys_at_once({s});
  type(c.keys);
  // Taken after the edit is typed but before Enter, so one mark serves both the check before the
  // answer and the one after it.
  const std::size_t mark = frames().size();
  type("\r");
  EXPECT_EQ(row28(), c.question);
  EXPECT_FALSE(sent_since(mark, c.frame)) << "nothing goes before the answer";
  EXPECT_EQ(p.commands.field_edit_active, 1) << "the question belongs to the edit";
  type(yes ? "y" : "n", 3);
  // Covers both answers: with "y" the frame must have arrived, with "n" it must not.
  EXPECT_EQ(sent_since(mark, c.frame), yes);
  EXPECT_NE(row28(), c.question);
  EXPECT_EQ(p.commands.field_edit_active, 0);
}

// Five cases times two answers make ten tests. Unit A is addressed as 1 in the single set-up but
// as 2 in the redundant one, where 1 is the switch unit.
INSTANTIATE_TEST_SUITE_P(
    Commands, HazardousEdit,
    ::testing::Combine(
        ::testing::Values(
            HazardCase{"uplink_switch", true, {keys::kHome}, keys::kF1, " ", "Uplink switch to B? Y/N", "1/ULS_B"},
            HazardCase{"downlink_mode", true, {keys::kHome, keys::kDown, keys::kDown, keys::kDown}, keys::kF1, " ",
                       "Downlink switch mode to MAN? Y/N", "1/DLM_MAN"},
            HazardCase{"rf_off_single", false, {keys::kHome, keys::kDown}, keys::kF1, " ", "RF OFF on UNIT A? Y/N",
                       "1/RF_OFF"},
            HazardCase{"preselect_select", false,
                       {keys::kHome, keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kDown}, keys::kF1, " ",
                       "Pre-select 3 on UNIT A? Y/N", "1/SEL_3"},
            HazardCase{"preselect_clear", true, {keys::kHome}, keys::kF2, "  ", "Clear pre-select 1 of UNIT A? Y/N",
                       "2/CPGM_1"}),
        ::testing::Bool()),
    [](const auto& info) {
      // Gives names such as "uplink_switch_yes"; case names must be unique and hold only letters,
      // digits and underscores.
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_yes" : "_no");
    });

TEST_F(SafeEdit, F9AndAltCAskBeforeTheyDestroyStoredData) {
  start(true);
  run_for(20 * kSecond);
  equipment().transceiver(sim::UnitId::A).faults.set_fault(5, true);
  run_for(15 * kSecond);
  // Stops here if no fault was logged, as the later check for an empty log would then prove
  // nothing.
  ASSERT_EQ(p.screens.fault_log.records.size(), 1u);
  keys_at_once({keys::kF5, keys::kF9});
  EXPECT_EQ(row28(), "Clear ALL stored fault data? Y/N");
  type("n");
  EXPECT_EQ(p.screens.fault_log.records.size(), 1u);
  keys_at_once({keys::kF9});
  type("Y");
  EXPECT_TRUE(p.screens.fault_log.records.empty());

  std::strcpy(p.commands.terminal.key_macros[3], "<1/ET_");
  keys_at_once({keys::kF4, keys::kAltK, keys::kAltC});
  EXPECT_EQ(row28(), "Clear ALL key definitions? Y/N");
  keys_at_once({keys::kDown});  // any other key cancels
  EXPECT_STREQ(p.commands.terminal.key_macros[3], "<1/ET_");
  keys_at_once({keys::kAltC});
  type("y");
  // A cleared definition reads "none", not an empty string.
  EXPECT_STREQ(p.commands.terminal.key_macros[3], "none");
}

TEST_F(SafeEdit, WithConfirmationOffAHazardousEditGoesAtOnce) {
  vp.set_confirm_hazardous(false);
  start(true);
  run_for(20 * kSecond);
  keys_at_once({keys::kHome});
  type(" ");
  // The edit is already open here, so the frame found later can only follow Enter, with no "y"
  // typed.
  const std::size_t mark = frames().size();
  type("\r", 2);
  EXPECT_TRUE(sent_since(mark, "1/ULS_B"));
  EXPECT_EQ(row28(), "");
}

}  // namespace
}  // namespace zeltra::integration
