// confirm_setting: what the reply to a setting command shows and changes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "link_fixture.h"
#include "link/confirmation.h"
#include "state/edit_copies.h"
#include "state/fields.h"
#include "screens/selection.h"

namespace zeltra::test {
namespace {

// Notes the selected field's cells while the program pauses on a notice.
class NoticePlatform : public TestPlatform {
 public:
  // Stays null until the fixture's constructor body sets it, and a pause before that is passed on
  // without being noted.
  Program* program = nullptr;
  std::string notice;
  int notice_colour = -1;
  void idle_ignoring_keys(int64_t deadline_us) override {
    // The empty test keeps the first pause's text, and later calls leave it alone. A test that
    // expects a second notice on the same fixture must clear `notice` in between.
    if (program != nullptr && notice.empty()) {
      const FieldDesc& f = selected_field(*program);
      // Eight cells are read whatever the notice's length, so the string also holds the blanks or
      // old characters after the word. Tests therefore compare a leading part of it.
      for (int i = 0; i < 8; ++i) notice.push_back(static_cast<char>(console().cell(f.row, f.col + i).ch));
      notice_colour = console().cell(f.row, f.col).colour;
    }
    TestPlatform::idle_ignoring_keys(deadline_us);
  }
};

// A program with standard colours, a text screen and a serial port at 9600 baud, even parity, 7
// data bits and 2 stop bits. The port cases measure their changes from this state.
struct ConfirmFixture {
  TempDir dir;
  NoticePlatform platform;
  // p is built from platform, and members are built in the order they are declared, so platform
  // must stay above p.
  Program p{platform};

  explicit ConfirmFixture(bool redundant = true) {
    p.core.config.redundant_flag = redundant ? 1 : 0;
    p.core.colours = kStandardColours;
    p.core.config.user_addr = 1;
    p.core.config.baud_text = "9600";
    // Field descriptors come from these tables, so they must be set up before selected_field,
    // status_field or comm_field is used.
    init_field_tables(p);
    platform.program = &p;
    platform.console().set_video_mode(1);
    platform.serial().set_line_parameters({9600, Parity::Even, 7, 2});
  }

  // The field had `before` when it was selected, the operator's text `entered` was written
  // back and sent, and `reply` came.
  void confirm(int screen, int unit, int entry, const char* before, const char* entered,
               const std::string& reply) {
    // The selection has to be complete before the field texts are set, because selected_field
    // looks the field up from these three values.
    p.screens.current_screen = screen_of_code(screen);
    p.screens.sel_unit = unit_no(unit);
    p.screens.sel_entry = entry;
    set_field_text(selected_field(p), before);
    // load_field runs between the two writes so that it sees `before` and not `entered`. The
    // refusal cases expect `before` to come back, which needs this order.
    load_field(p);
    set_field_text(selected_field(p), entered);
    p.commands.field_edit_active = 1;
    std::snprintf(p.core.reply_buffer, sizeof p.core.reply_buffer, "%s", reply.c_str());
    // The write position comes from the uncut reply while snprintf cuts to the buffer, so a test's
    // reply must fit the buffer together with its terminator.
    p.core.reply_write_pos = reply.size();
    confirm_setting(p);
  }

  // Follows the selection made by the last confirm(), so after two calls it names the second
  // call's field.
  const FieldDesc& field() { return selected_field(p); }
  std::string cells(const FieldDesc& f, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(platform.console().cell(f.row, f.col + i).ch));
    return s;
  }
};

// One row of the table: the selection, the texts before and after the operator's edit, the reply,
// and what the field, its colour and the pause must show.
struct ConfirmCase {
  const char* name;
  bool redundant;
  int screen, unit, entry;
  const char* before;
  const char* entered;
  const char* reply;
  const char* value;   // the field's text afterwards
  const char* notice;  // "" none, else "ERR" or "LOCK" during the pause
  bool dim;            // drawn in dim_colour afterwards (else select_colour)
};

// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of a
// dump of the struct's bytes.
void PrintTo(const ConfirmCase& c, std::ostream* os) { *os << c.name; }

class ConfirmSetting : public ::testing::TestWithParam<ConfirmCase> {};

// Compares the stored text and the screen cells separately, since either could be right while the
// other is stale.
TEST_P(ConfirmSetting, ShowsTheConfirmedValueOrTheNotice) {
  const ConfirmCase& c = GetParam();
  ConfirmFixture fx(c.redundant);
  fx.confirm(c.screen, c.unit, c.entry, c.before, c.entered, c.reply);
  const FieldDesc& f = fx.field();
  EXPECT_STREQ(f.value, c.value);
  EXPECT_EQ(f.shown, 0);
  EXPECT_EQ(fx.cells(f, static_cast<int>(std::strlen(c.value))), c.value);
  // An empty value draws no character of its own, so there is no cell whose colour could be
  // checked.
  if (*c.value != '\0') {
    EXPECT_EQ(fx.platform.console().cell(f.row, f.col).colour,
              c.dim ? fx.p.core.colours.dim_colour : fx.p.core.colours.select_colour);
  }
  if (*c.notice == '\0') {
    EXPECT_EQ(fx.platform.notice, "") << "no pause";
  } else {
    // The noted text is eight cells long, so it is cut to the length of the expected word before
    // comparing.
    EXPECT_EQ(fx.platform.notice.substr(0, std::strlen(c.notice)), c.notice);
    EXPECT_EQ(fx.platform.notice_colour, fx.p.core.colours.alarm_colour);
  }
  // The edit copies hold the field's new text.
  EXPECT_STREQ(fx.p.commands.edit_buffer, c.value);
  EXPECT_STREQ(fx.p.commands.saved_field_text, c.value);
  // The reply has been used up, so the next one starts at the beginning of the buffer.
  EXPECT_EQ(fx.p.core.reply_write_pos, 0u);
  EXPECT_EQ(fx.platform.console().cursor_col(), f.col);
}

// The text after the underscore decides. "6200.0" fits its field and is shown, while "REFUSED: OUT
// OF RANGE" does not, so "12.5" comes back after ERR. "?2" would fit where "ON" stands but is
// still refused. Preselect and CLNA replies show NO, not the reply's "3" or "OK". A refused
// preselect comes back as "NO" without the two blanks it had before.
const ConfirmCase kConfirmCases[] = {
    {"UcfAccepted", true, 1, 1, 0, "6175.0", "6200.0", ">2/UCF_6200.0\r]", "6200.0", "", false},
    {"UlmAccepted", true, 1, 0, 1, "AUTO", "MAN", ">1/ULM_MAN\r]", "MAN", "", false},
    {"TooLongIsErr", true, 1, 1, 2, "12.5", "99.9", ">2/UCA_REFUSED: OUT OF RANGE\r]", "12.5",
     "ERR", false},
    {"ErrorReplyIsErrNotTheValue", true, 3, 0, 0, "1", "", ">1/ASR_?2\r]", "1", "ERR", false},
    {"ErrorReplyThatFitsIsStillRefused", true, 1, 2, 1, "ON", "ONN", ">3/RF_?2\r]", "ON", "ERR",
     false},
    {"RefusedNaComesBackDim", true, 1, 1, 4, "N/A", "3.0", ">2/DCA_REFUSED: OUT OF RANGE\r]", "N/A",
     "ERR", true},
    // Not yet known to be locked (no LM_ poll since the unit was locked): the reply says so.
    {"LockedReplyIsLockUnknownLock", true, 1, 2, 2, "12.5", "13.0",
     ">3/UCA_REFUSED: UNIT LOCKED\r]", "12.5", "LOCK", false},
    {"LockedReplyOfTheSwitchUnit", true, 1, 0, 0, "A", "B", ">1/ULS_REFUSED: UNIT LOCKED\r]", "A",
     "LOCK", false},
    {"PreselectShowsNo", true, 2, 2, 12, "NO  ", "PROG", ">3/PGM_3\r]", "NO  ", "", false},
    {"PreselectRefused", true, 2, 1, 0, "NO  ", "PROG", ">2/PGM_?2\r]", "NO", "ERR", false},
    {"ClnaShowsNo", true, 3, 1, 9, "NO ", "CAL", ">2/CLNA_OK\r]", "NO ", "", false},
    {"RswAccepted", true, 3, 2, 6, "DEP", "INDEP", ">3/RSW_INDEP\r]", "INDEP", "", false},
    {"ReplyWithoutUnderscoreIsEmpty", true, 3, 1, 5, "12", "13", ">2/RFJ\r]", "", "", false},
    {"ReplyLongerThanTheEditBuffer", true, 1, 1, 0, "6175.0", "6200.0",
     ">2/UCF_99999999999999999999999999999999999999999999999999999999999999999999999999999999\r]",
     "6175.0", "ERR", false},
};

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ConfirmSetting, ::testing::ValuesIn(kConfirmCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Entry 1 of the same unit is a second field that this reply changes, in its text as well as on
// the screen.
TEST(ConfirmSideEffects, UcfTurnsRfOffOnTheSameUnit) {
  ConfirmFixture fx;
  set_field_text(status_field(fx.p, Unit::A, 1), "ON");
  fx.confirm(1, 1, 0, "6175.0", "6200.0", ">2/UCF_6200.0\r]");
  const FieldDesc& rf = status_field(fx.p, Unit::A, 1);
  EXPECT_STREQ(rf.value, "OFF");
  EXPECT_EQ(rf.shown, 0);
  EXPECT_EQ(fx.cells(rf, 3), "OFF");
  EXPECT_EQ(fx.platform.console().cell(rf.row, rf.col).colour, fx.p.core.colours.select_colour);
  // The other unit's entry 1 was not set here, so OFF in it would mean that the change went to
  // both units.
  EXPECT_STRNE(status_field(fx.p, Unit::B, 1).value, "OFF");
}

// The reply is the same ">2/" text for both units, so the request must follow the selected unit
// and not the address in the reply.
TEST(ConfirmSideEffects, SelAsksForTheUnitsOperatingStatus) {
  for (int unit : {1, 2}) {
    ConfirmFixture fx;
    fx.confirm(1, unit, 5, "1", "2", ">2/SEL_2\r]");
    EXPECT_EQ(fx.p.link.status_reread_request, unit_no(unit));
  }
}

// Entries 4 and 5 of the switch unit hold the addresses of Unit A and Unit B. user_addr stays at
// 1, because the PC goes on talking to the switch unit itself.
TEST(ConfirmSideEffects, TransceiverAddressesOnTheStatusPageReachTheCommPage) {
  ConfirmFixture fx;
  fx.confirm(1, 0, 4, "2", "7", ">1/ASA_7\r]");
  EXPECT_STREQ(comm_field(fx.p, Unit::A, 0).value, "7");
  fx.confirm(1, 0, 5, "3", "8", ">1/ASB_8\r]");
  EXPECT_STREQ(comm_field(fx.p, Unit::B, 0).value, "8");
  EXPECT_EQ(fx.p.core.config.user_addr, 1);
}

// The tick counter jumps to the start of the unit's slot. That unit's done flag is 0 and the other
// two are 1, so its poll is the one still due.
TEST(ConfirmSideEffects, PreselectPollOfTheUnitRunsNext) {
  for (int unit : {1, 2}) {
    ConfirmFixture fx;
    // A small starting count, so that the jump to the slot's start can be told from a counter left
    // alone.
    fx.p.core.tick_counter = 3;
    fx.confirm(2, unit, 6, "NO  ", "CLR", ">2/CPGM_2\r]");
    const CoreState& c = fx.p.core;
    EXPECT_EQ(c.tick_counter, unit == 1 ? c.unit_a_slot_start : c.unit_b_slot_start);
    EXPECT_EQ(c.switch_slot_done, 1);
    EXPECT_EQ(c.unit_a_slot_done, unit == 1 ? 0 : 1);
    EXPECT_EQ(c.unit_b_slot_done, unit == 2 ? 0 : 1);
  }
}

// One row: the changed setting with its reply, then the port, the stored configuration and whether
// a settings file exists.
struct PortCase {
  const char* name;
  bool redundant;
  int unit, entry;
  const char* entered;
  const char* reply;
  LineSettings line;  // the PC's port afterwards
  int user_addr, user_br, user_ps;
  const char* baud_text;
  bool saved;  // the settings are to be saved
};

// With redundancy the port follows the switch unit, unit 0, and changes to Unit A or B leave it
// alone. In a single system it follows Unit A. The baud codes are 0 for 9600, 2 for 2400, 5 for
// 300 and 6 for 19200. Parity is 0 for even, 1 for OD and 2 for NO, and NO also changes the port
// from 7 to 8 data bits.
TEST(ConfirmPort, FollowsTheUnitThePcTalksTo) {
  const LineSettings k9600e{9600, Parity::Even, 7, 2};
  const PortCase cases[] = {
      {"switch baud", true, 0, 1, "2400", ">1/BR_2400\r]", {2400, Parity::Even, 7, 2}, 1, 2, 0, "2400", true},
      {"switch 19200", true, 0, 1, "19200", ">1/BR_19200\r]", {19200, Parity::Even, 7, 2}, 1, 6, 0, "19200", true},
      {"Unit A baud", true, 1, 1, "2400", ">2/BR_2400\r]", k9600e, 1, 0, 0, "9600", false},
      {"switch parity odd", true, 0, 2, "OD", ">1/PS_OD\r]", {9600, Parity::Odd, 7, 2}, 1, 0, 1, "9600", true},
      {"Unit B parity", true, 2, 2, "NO", ">3/PS_NO\r]", k9600e, 1, 0, 0, "9600", false},
      {"single parity none", false, 1, 2, "NO", ">1/PS_NO\r]", {9600, Parity::None, 8, 2}, 1, 0, 2, "9600", true},
      {"single baud 300", false, 1, 1, "300", ">1/BR_300\r]", {300, Parity::Even, 7, 2}, 1, 5, 0, "300", true},
      {"switch address", true, 0, 0, "7", ">1/ASR_7\r]", k9600e, 7, 0, 0, "9600", true},
      {"Unit A address", true, 1, 0, "9", ">1/ASA_9\r]", k9600e, 1, 0, 0, "9600", false},
      {"single address", false, 1, 0, "9", ">1/AS_9\r]", k9600e, 9, 0, 0, "9600", true},
      {"refused address", true, 0, 0, "", ">1/ASR_?2\r]", k9600e, 1, 0, 0, "9600", false},
      {"refused baud", true, 0, 1, "1234", ">1/BR_?2\r]", k9600e, 1, 0, 0, "9600", false},
      // "PS_OD" garbled on the line: not a parity word, so nothing moves.
      {"garbled parity", true, 0, 2, "OD", ">1/PS_ND\r]", k9600e, 1, 0, 0, "9600", false},
      {"garbled single parity", false, 1, 2, "NO", ">1/PS_OE\r]", k9600e, 1, 0, 0, "9600", false},
  };
  for (const PortCase& c : cases) {
    // A new fixture per row, since a port or configuration changed by one row would spoil the next
    // row's expectations.
    ConfirmFixture fx(c.redundant);
    fx.confirm(3, c.unit, c.entry, "X", c.entered, c.reply);
    const Config& cfg = fx.p.core.config;
    EXPECT_EQ(fx.platform.serial().line_settings(), c.line) << c.name;
    EXPECT_EQ(cfg.user_addr, c.user_addr) << c.name;
    EXPECT_EQ(cfg.user_br, c.user_br) << c.name;
    EXPECT_EQ(cfg.user_ps, parity_no(c.user_ps)) << c.name;
    EXPECT_EQ(cfg.baud_text, c.baud_text) << c.name;
    // The path is relative to the working directory, so a settings file left there by an earlier
    // row would fail a row that expects none.
    EXPECT_EQ(std::filesystem::exists("zeltra.ini"), c.saved) << c.name;
  }
}

// "ED" is as long as a real parity word, so its length cannot give it away. It is refused because
// it is not one of the known words.
TEST(ConfirmPort, AGarbledParityShowsTheOldValueAgain) {
  ConfirmFixture fx;
  fx.confirm(3, 0, 2, "EV", "OD", ">1/PS_ED\r]");
  EXPECT_STREQ(comm_field(fx.p, Unit::Switch, 2).value, "EV");
  EXPECT_EQ(fx.p.core.config.user_ps, ParityIndex::Even7);
}

// Three confirmations on one fixture: LM_LK sets Unit A's lock flag, a setting is then refused,
// and LM_EN clears the flag again. The steps depend on this order.
TEST(ConfirmLock, ALockedUnitRefusesWithLock) {
  ConfirmFixture fx;
  fx.confirm(3, 1, 4, "EN", "LK", ">2/LM_LK\r]");
  EXPECT_EQ(fx.p.link.unit_locked[Unit::A], 1);
  EXPECT_EQ(fx.p.link.unit_locked[Unit::Switch], 0);
  fx.confirm(1, 1, 0, "6175.0", "6200.0", ">2/UCF_REFUSED: UNIT LOCKED\r]");
  // Seven cells are compared so that the three blanks after LOCK count too. They cover the rest of
  // "6175.0", which is longer than the notice.
  EXPECT_EQ(fx.platform.notice.substr(0, 7), "LOCK   ");
  EXPECT_STREQ(status_field(fx.p, Unit::A, 0).value, "6175.0");
  // Without this the platform would keep the old LOCK text and not note a later pause.
  fx.platform.notice.clear();
  fx.confirm(3, 1, 4, "LK", "EN", ">2/LM_EN\r]");
  EXPECT_EQ(fx.p.link.unit_locked[Unit::A], 0);
}

// Unit A's lock and the length of its identification decide how Unit B's reply is taken. With 17
// characters the OFF is refused and ON returns, with 15 it is accepted.
TEST(ConfirmLock, LockedUnitWithALongIdentificationPadsRswAndLfe) {
  ConfirmFixture fx;
  fx.p.link.unit_locked[Unit::A] = 1;
  std::snprintf(fx.p.screens.unit_id_text[Unit::A], kUnitIdSize, "%s", "TRX-4400 SW_2.0 X");
  fx.confirm(3, 2, 7, "ON", "OFF", ">3/LFE_OFF\r]");
  EXPECT_EQ(fx.platform.notice.substr(0, 3), "ERR");  // Unit B itself is not locked
  EXPECT_STREQ(comm_field(fx.p, Unit::B, 7).value, "ON");
  ConfirmFixture other;
  other.p.link.unit_locked[Unit::A] = 1;
  std::snprintf(other.p.screens.unit_id_text[Unit::A], kUnitIdSize, "%s", "TRX-4400 SW_2.0");
  other.confirm(3, 2, 7, "ON", "OFF", ">3/LFE_OFF\r]");
  EXPECT_STREQ(comm_field(other.p, Unit::B, 7).value, "OFF");
}

// A reason given in the reply outweighs the stored lock flag, so OUT OF RANGE shows ERR. "?2"
// gives no reason, so there the flag decides and LOCK is shown.
TEST(ConfirmLock, OutOfRangeIsErrThoughTheUnitWasLastSeenLocked) {
  ConfirmFixture fx;
  fx.p.link.unit_locked[Unit::A] = 1;  // unlocked at its front panel since the last LM_ poll
  fx.confirm(1, 1, 2, "12.5", "30.5", ">2/UCA_REFUSED: OUT OF RANGE\r]");
  EXPECT_EQ(fx.platform.notice.substr(0, 4), "ERR ");
  EXPECT_STREQ(fx.field().value, "12.5");
  ConfirmFixture unnamed;
  unnamed.p.link.unit_locked[Unit::A] = 1;
  unnamed.confirm(1, 1, 2, "12.5", "3x.5", ">2/UCA_?2\r]");
  EXPECT_EQ(unnamed.platform.notice.substr(0, 4), "LOCK");
}

TEST(ConfirmNotice, ThePauseHasItsOwnCountdownAndIdles) {
  ConfirmFixture fx;
  // Both counts are nonzero, so a pause that borrowed or reset either one would show up below.
  fx.p.link.reply_countdown = 33;
  fx.p.link.reply_timer = 7;
  fx.confirm(1, 1, 2, "12.5", "99.9", ">2/UCA_REFUSED: OUT OF RANGE\r]");
  // 27 ticks went by and the reply countdown kept its count: the pause counted its own.
  EXPECT_EQ(fx.p.link.reply_countdown, 33);
  EXPECT_EQ(fx.p.link.reply_timer, 7);
  // An upper limit on idle calls shows that the pause waits in long steps instead of spinning
  // through its 27 ticks.
  EXPECT_LE(fx.platform.idles, 40);
  // 27 ticks at 18.2 per second are about 1.48 seconds, and the 1 allows for rounding to whole
  // microseconds.
  EXPECT_GE(fx.platform.elapsed_us(), 27 * 1'000'000 / 18.2 - 1);
}

}  // namespace
}  // namespace zeltra::test
