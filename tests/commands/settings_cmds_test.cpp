// send_edit: the frame and the reply time-out that each edited field makes.
#include <gtest/gtest.h>

#include <string>

#include "commands/settings_cmds.h"
#include "link_fixture.h"
#include "state/command_codes.h"
#include "state/fields.h"

namespace zeltra::test {
namespace {

// One edit and what it must put on the line. The screen, unit and entry numbers select the field,
// with unit 0 the switch, 1 Unit A and 2 Unit B.
struct SendCase {
  const char* name;
  bool redundant;
  int screen, unit, entry;
  const char* value;  // the field's value text after write_back
  const char* frame;
  int ticks;          // the reply time-out at 9600 baud
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of the bytes of the struct.
void PrintTo(const SendCase& c, std::ostream* os) { *os << c.name; }

// Addresses: switch 1, Unit A 2, Unit B 3 (single: the transceiver 1). The edit is open, as
// at Enter, and the field's text before the edit was `old` ("4" for an address field).
struct SendFixture : LinkFixture {
  explicit SendFixture(bool redundant) : LinkFixture(redundant) {
    set_field_text(comm_field(p, Unit::Switch, 0), "1");
    set_field_text(comm_field(p, Unit::A, 0), redundant ? "2" : "1");
    set_field_text(comm_field(p, Unit::B, 0), "3");
  }
  // Puts the program in the state of an edit just confirmed, then calls send_edit. The selection
  // must be set first, because selected_field reads it to find the field.
  void edit(int screen, int unit, int entry, const char* value) {
    p.screens.current_screen = screen_of_code(screen);
    p.screens.sel_unit = unit_no(unit);
    p.screens.sel_entry = entry;
    FieldDesc& f = selected_field(p);
    // Has to come before the new value is stored. For an address field the saved text is the
    // address still in force, and the frame needs it: changing the switch from 1 to 7 sends
    // <1/ASR_7, addressed to 1.
    std::snprintf(p.commands.saved_field_text, sizeof p.commands.saved_field_text, "%s",
                  screen == 3 && entry == 0 ? f.value : "OLD");
    set_field_text(f, value);
    p.commands.field_edit_active = 1;
    p.commands.edit_hold[unit_no(unit)] = 1;
    send_edit(p);
  }
};

class SendEdit : public ::testing::TestWithParam<SendCase> {};

// Besides the frame, each case checks the bookkeeping for the reply: the command code, the
// outstanding flag and the countdown.
TEST_P(SendEdit, FrameAndTimeout) {
  const SendCase& c = GetParam();
  SendFixture fx(c.redundant);
  fx.edit(c.screen, c.unit, c.entry, c.value);
  const auto& frames = fx.platform.frames();
  // Fatal on purpose, because frames[0] on the next line may be read only if a frame was written.
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], c.frame);
  EXPECT_EQ(fx.p.link.reply_countdown, c.ticks);
  EXPECT_EQ(fx.p.link.last_command_code, kSettingCommandCode);
  EXPECT_EQ(fx.p.link.command_outstanding, 1);
  EXPECT_EQ(fx.p.commands.send_handled, 0);
}

// On screen 2 the entries 0, 6 and 12 belong to preselects 1, 2 and 3, so entry 12 with PROG gives
// PGM_3. A value that asks for nothing, such as NO, still sends a frame with the address alone.
// SEL and the screen 2 commands wait 72 ticks, the others 36.
const SendCase kSendCases[] = {
    {"UcfOfUnitA", true, 1, 1, 0, "6200.0", "<2/UCF_6200.0\r", 36},
    {"RfOfUnitB", true, 1, 2, 1, "OFF", "<3/RF_OFF\r", 36},
    {"UcaOfUnitA", true, 1, 1, 2, "12.5", "<2/UCA_12.5\r", 36},
    {"DcfOfUnitB", true, 1, 2, 3, "3950.0", "<3/DCF_3950.0\r", 36},
    {"DcaOfUnitA", true, 1, 1, 4, "3.0", "<2/DCA_3.0\r", 36},
    {"SelUsesTheLongTimeout", true, 1, 2, 5, "2", "<3/SEL_2\r", 72},
    {"SelOfTheSingleTransceiver", false, 1, 1, 5, "1", "<1/SEL_1\r", 72},
    {"UplinkSwitch", true, 1, 0, 0, "B", "<1/ULS_B\r", 36},
    {"UplinkMode", true, 1, 0, 1, "MAN", "<1/ULM_MAN\r", 36},
    {"DownlinkSwitch", true, 1, 0, 2, "A", "<1/DLS_A\r", 36},
    {"DownlinkMode", true, 1, 0, 3, "AUTO", "<1/DLM_AUTO\r", 36},
    {"UnitAAddressOnTheStatusPage", true, 1, 0, 4, "5", "<1/ASA_5\r", 36},
    {"UnitBAddressOnTheStatusPage", true, 1, 0, 5, "6", "<1/ASB_6\r", 36},
    {"ProgOfUnitBPreselect3", true, 2, 2, 12, "PROG", "<3/PGM_3\r", 72},
    {"ClrOfUnitAPreselect2", true, 2, 1, 6, "CLR", "<2/CPGM_2\r", 72},
    {"NoSendsTheEmptyFrame", true, 2, 1, 0, "NO", "<2/\r", 72},
    {"SwitchAddressGoesToTheOldAddress", true, 3, 0, 0, "7", "<1/ASR_7\r", 36},
    {"UnitAAddressGoesThroughTheSwitch", true, 3, 1, 0, "9", "<1/ASA_9\r", 36},
    {"UnitBAddressGoesThroughTheSwitch", true, 3, 2, 0, "9", "<1/ASB_9\r", 36},
    {"SingleAddressIsAsToTheOldAddress", false, 3, 1, 0, "9", "<1/AS_9\r", 36},
    {"EmptyAddressPasses", true, 3, 0, 0, "", "<1/ASR_\r", 36},
    {"AddressWithALetterSendsNoCommand", true, 3, 2, 0, "1A", "<1/\r", 36},
    {"SwitchBaud", true, 3, 0, 1, "2400", "<1/BR_2400\r", 36},
    {"UnitAParity", true, 3, 1, 2, "OD", "<2/PS_OD\r", 36},
    {"AcquireNoSendsTheEmptyFrame", true, 3, 1, 3, "NO", "<2/\r", 36},
    {"Lock", true, 3, 0, 4, "LK", "<1/LM_LK\r", 36},
    {"Rfj", true, 3, 1, 5, "12", "<2/RFJ_12\r", 36},
    {"Rsw", true, 3, 2, 6, "INDEP", "<3/RSW_INDEP\r", 36},
    {"Lfe", true, 3, 1, 7, "ON", "<2/LFE_ON\r", 36},
    {"Lpe", true, 3, 2, 8, "OFF", "<3/LPE_OFF\r", 36},
    {"ClnaCalSendsClnaAlone", true, 3, 1, 9, "CAL", "<2/CLNA_\r", 36},
    {"ClnaNoSendsTheEmptyFrame", true, 3, 1, 9, "NO", "<2/\r", 36},
    {"Xfe", true, 3, 2, 10, "ON", "<3/XFE_ON\r", 36},
};

// The case names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, SendEdit, ::testing::ValuesIn(kSendCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The flags are indexed from 0 while the frames count preselects from 1: entry 12 of Unit B sets
// flag 2 and sends PGM_3. No reply is fed in, so sending alone changes them.
TEST(SendEditRules, PreselectFlagsChangeWhenTheCommandIsSent) {
  SendFixture fx(true);
  fx.p.link.preselect_programmed[Unit::A][1] = 1;
  fx.edit(2, 2, 12, "PROG");
  EXPECT_EQ(fx.p.link.preselect_programmed[Unit::B][2], 1);
  fx.edit(2, 1, 6, "CLR");
  EXPECT_EQ(fx.p.link.preselect_programmed[Unit::A][1], 0);
  // Read after the CLR edit, so the comparison shows the effect of NO alone.
  const auto before = fx.p.link.preselect_programmed[Unit::A][0];
  fx.edit(2, 1, 0, "NO");
  EXPECT_EQ(fx.p.link.preselect_programmed[Unit::A][0], before);
}

// The value 1A is not a number, so the field returns to 3, the address the fixture gave Unit B and
// edit() saved before overwriting it.
TEST(SendEditRules, ARefusedAddressGetsItsOldTextBack) {
  SendFixture fx(true);
  fx.edit(3, 2, 0, "1A");
  EXPECT_STREQ(comm_field(fx.p, Unit::B, 0).value, "3");
}

TEST(SendEditRules, AcquireOtherThanYesGoesBackToNo) {
  SendFixture fx(true);
  fx.edit(3, 1, 3, "N");
  // The trailing blank is part of the stored value, and EXPECT_STREQ compares it too.
  EXPECT_STREQ(comm_field(fx.p, Unit::A, 3).value, "NO ");
}

// For the rate codes 4, 5 and 6 the SEL time-out grows from 72 to 126 ticks and the ordinary one
// from 36 to 72. Both edits use one fixture, so the second must replace the countdown left by the
// first.
TEST(SendEditRules, SlowRatesWaitLonger) {
  for (uint8_t br : {4, 5, 6}) {
    SendFixture fx(true);
    fx.p.core.config.user_br = br;
    fx.edit(1, 1, 5, "1");
    EXPECT_EQ(fx.p.link.reply_countdown, 126);
    fx.edit(3, 1, 7, "ON");
    EXPECT_EQ(fx.p.link.reply_countdown, 72);
  }
}

}  // namespace
}  // namespace zeltra::test
