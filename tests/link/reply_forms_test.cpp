// Replies are decoded only in the form their decoders read; anything else is taken as an
// error reply: nothing changes, the keyboard is freed.
#include "link/reply_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode_helpers.h"
#include "link/reply_kinds.h"
#include "link/polls.h"

namespace zeltra {
namespace {

using test::LinkFixture;
using test::reply;

// The unit is a number for unit_no: 0 for the switch unit, 1 for A and 2 for B. The decoded flag
// tells whether the reply must change anything in the picture.
struct FormCase {
  const char* name;
  int code;
  int unit;
  std::string reply;
  bool decoded;
};

// GoogleTest finds this by argument type and prints the case's name; without it a failure would
// show the struct as raw bytes.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

// Every value the reply could change: status fields, comm/util addresses, unit headers and
// the fault log.
std::vector<std::string> picture(LinkFixture& f) {
  std::vector<std::string> v;
  for (const FieldDesc& d : f.p.screens.status_fields) v.emplace_back(d.value);
  for (Unit u : kUnits) v.emplace_back(comm_field(f.p, u, 0).value);
  for (const auto& id : f.p.screens.unit_id_text) v.emplace_back(id);
  // The log enters by its number of records, so a record changed in place would not show.
  v.push_back(std::to_string(f.p.screens.fault_log.records.size()));
  return v;
}

class ReplyForms : public ::testing::TestWithParam<FormCase> {};

// Takes a picture before and after the reply and compares "something changed" with the expected
// outcome. This works both ways: a good reply that is refused fails as surely as a garbled one
// that is decoded. A new good case must therefore carry values that differ from the fixture's own.
TEST_P(ReplyForms, OnlyAReplyInItsFormIsDecoded) {
  const FormCase& c = GetParam();
  LinkFixture f;
  const std::vector<std::string> before = picture(f);
  reply(f, c.code, unit_no(c.unit), c.reply);
  EXPECT_EQ(picture(f) != before, c.decoded);
  // Decoded or not, the poll is answered: the keyboard is free and the buffers empty.
  EXPECT_EQ(f.p.link.key_lock, 0);
  // Both buffers must be emptied after a refused reply too, so that nothing of it is left for the
  // next poll.
  EXPECT_EQ(f.p.core.reply_buffer[0], '\0');
  EXPECT_EQ(f.p.link.tx_buffer[0], '\0');
}

// The whole form: the switch unit's own line, then one line each for A and B. The garbled cases
// below depart from it in one place, such as "b =" for "B =".
const std::string kSwitchId = ">1/ET_\r- SWU-880 SW_1.4\rA = TRX-4400 SW_2.0\rB = TRX-4400 SW_2.0\r]";

// Good replies come first, then ones that break a single rule. Lengths are fixed: 8 hex digits for
// the switch unit's PACMS_ and 16 for a transceiver's, four PACFS_ characters against five. PACOS_
// of the switch unit may have 6 or 10 digits, but not 12. The case names become part of the test
// names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyForms,
    ::testing::Values(
        // As the equipment sends them.
        FormCase{"switch_id", 1, 0, kSwitchId, true},
        FormCase{"switch_id_with_a_silent_transceiver", 1, 0,
                 ">1/ET_\r- SWU-880 SW_1.4\rA = TRX-4400 SW_2.0\rB = None\r]", true},
        FormCase{"switch_operating", 2, 0, ">1/PACOS_0F02030000\r]", true},
        FormCase{"switch_operating_of_six", 2, 0, ">1/PACOS_0F0203\r]", true},
        FormCase{"switch_monitor", 3, 0, ">1/PACMS_AEAE7E96\r]", true},
        FormCase{"switch_faults", 4, 0, ">1/PACFS_\x09\x08\x08\x08\r]", true},
        FormCase{"unit_id", 5, 1, ">2/ET_TRX-4400 SW_2.0\r]", true},
        FormCase{"unit_id_with_a_suffix", 5, 1, ">2/ET_TRX-4400 SW_2.0 REV B\r]", true},
        FormCase{"unit_id_with_a_trailing_blank", 9, 2, ">3/ET_TRX-4400 SW_2.0 \r]", true},
        FormCase{"unit_id_without_a_version", 9, 2, ">3/ET_TRX-4400-E\r]", true},
        FormCase{"switch_id_with_suffixes", 1, 0,
                 ">1/ET_\r- SWU-880 SW_1.4 \rA = TRX-4400 SW_2.0 X\rB = TRX-4400 SW_2.01\r]", true},
        FormCase{"unit_operating", 6, 1, ">2/PACOS_181F0F6E7D1942\r]", true},
        FormCase{"unit_monitor", 7, 1, ">2/PACMS_4B4A5EFEFEFEFEFE\r]", true},
        FormCase{"unit_faults", 8, 1, ">2/PACFS_\x0c\x08\x08\x08\x18\r]", true},
        FormCase{"unit_faults_not_available", 12, 2, ">3/PACFS_\x28\x48\x18\x58\x18\r]", true},
        // Garbled on the line.
        FormCase{"switch_id_without_its_B_line", 1, 0,
                 ">1/ET_\r- SWU-880 SW_1.4\rA = TRX-4400 SW_2.0\rb = TRX-4400 SW_2.0\r]", false},
        FormCase{"switch_id_with_an_A_in_its_own_text", 1, 0,
                 ">1/ET_\r- SWU-8A0 SW_1.4\rA = TRX-4400 SW_2.0\rB = TRX-4400 SW_2.0\r]", false},
        FormCase{"switch_id_with_a_garbled_transceiver", 1, 0,
                 ">1/ET_\r- SWU-880 SW_1.4\rA = TRX-4400 SW_2\x10\rB = TRX-4400 SW_2.0\r]", false},
        FormCase{"switch_operating_address_not_hex", 2, 0, ">1/PACOS_0F0G030000\r]", false},
        FormCase{"switch_operating_address_zero", 2, 0, ">1/PACOS_0F00030000\r]", false},
        FormCase{"switch_operating_lower_case", 2, 0, ">1/PACOS_0f02030000\r]", false},
        FormCase{"switch_operating_code_not_a_digit", 2, 0, ">1/PACOS_0F020300:0\r]", false},
        FormCase{"switch_operating_too_long", 2, 0, ">1/PACOS_0F0203000000\r]", false},
        FormCase{"echo_of_another_command", 2, 0, ">1/PACMS_0F02030000\r]", false},
        FormCase{"echo_garbled_start", 2, 0, "?1/PACOS_0F02030000\r]", false},
        FormCase{"echo_address_not_decimal", 2, 0, ">I/PACOS_0F02030000\r]", false},
        FormCase{"noise_before_the_echo", 2, 0, "\x13>1/PACOS_0F02030000\r]", false},
        FormCase{"switch_monitor_short", 3, 0, ">1/PACMS_AEAE7E9\r]", false},
        FormCase{"switch_monitor_without_its_CR", 3, 0, ">1/PACMS_AEAE7E96]", false},
        FormCase{"switch_faults_without_bit_8", 4, 0, ">1/PACFS_\x01\x08\x08\x08\r]", false},
        FormCase{"switch_faults_bit_of_no_item", 4, 0, ">1/PACFS_\x18\x08\x08\x08\r]", false},
        FormCase{"switch_faults_fault_with_not_available", 4, 0, ">1/PACFS_\x08\x2a\x08\x08\r]", false},
        FormCase{"switch_faults_one_short", 4, 0, ">1/PACFS_\x09\x08\x08\r]", false},
        FormCase{"unit_faults_high_bit", 8, 1, ">2/PACFS_\x88\x08\x08\x08\x08\r]", false},
        FormCase{"unit_id_garbled_name", 5, 1, ">2/ET_TRX-4401 SW_2.0\r]", false},
        FormCase{"unit_id_garbled_model", 9, 2, ">3/ET_TRX-44O0 SW_2.0\r]", false},
        FormCase{"switch_id_of_another_model", 1, 0,
                 ">1/ET_\r- SWU-890 SW_1.4\rA = TRX-4400 SW_2.0\rB = TRX-4400 SW_2.0\r]", false},
        FormCase{"switch_id_with_a_transceiver_of_another_model", 1, 0,
                 ">1/ET_\r- SWU-880 SW_1.4\rA = TRX-4401 SW_2.0\rB = TRX-4400 SW_2.0\r]", false},
        FormCase{"unit_id_control_character", 9, 2, ">3/ET_TRX-4400 SW_2.0\x01\r]", false},
        FormCase{"unit_operating_rf_digit", 6, 1, ">2/PACOS_181F0F6E7D1952\r]", false},
        FormCase{"unit_operating_sel_digit", 10, 2, ">3/PACOS_181F0F6E7D1943\r]", false},
        FormCase{"unit_monitor_not_hex", 7, 1, ">2/PACMS_4B4A5EFEFEFEFE\x7e\x46\r]", false}),
    [](const auto& info) { return std::string(info.param.name); });

// No kind falls back to taking any text: each but None has its decoder and its form check.
TEST(ReplyKinds, EveryKindButNoneIsDecodedInItsForm) {
  EXPECT_EQ(reply_kind_info(ReplyKind::None).decode, nullptr);
  // Starts at 1 because None, checked above, is kind 0.
  for (std::size_t i = 1; i < kReplyKindCount; ++i) {
    const ReplyKindInfo& k = reply_kind_info(static_cast<ReplyKind>(i));
    // Catches an entry filed under another kind, which would pair a reply with the wrong decoder
    // and form.
    EXPECT_EQ(static_cast<std::size_t>(k.kind), i);
    EXPECT_NE(k.decode, nullptr) << i;
    EXPECT_NE(k.form.check, nullptr) << i;
  }
}

// An error reply keeps its meaning: its echo is checked, its text is left to the decoder.
TEST(ReplyFormCheck, ErrorRepliesNeedOnlyTheirEcho) {
  // The form asks for four characters from a limited set, which "?1 UNKNOWN COMMAND" does not
  // meet, so passing it shows that the question mark lifts the value check. The echo must still
  // match, and a control character still refuses the reply.
  const ValueForm faults = reply_kind_info(ReplyKind::SwitchFaults).form;
  EXPECT_TRUE(has_reply_form(">1/PACFS_?1 UNKNOWN COMMAND\r]", "PACFS_", faults));
  EXPECT_FALSE(has_reply_form(">1/PACMS_?1 UNKNOWN COMMAND\r]", "PACFS_", faults));
  EXPECT_FALSE(has_reply_form(">1/PACFS_?1 UNKNOWN\x02\r]", "PACFS_", faults));
  // A kind without a value form takes any printable value behind its echo.
  const ValueForm any = reply_kind_info(ReplyKind::None).form;
  // With no check of its own, the kind still refuses characters outside the printable range and an
  // echo of another command, as the last two lines show.
  EXPECT_TRUE(has_reply_form(">2/RSW_?5\r]", "RSW_", any));
  EXPECT_TRUE(has_reply_form(">2/BR_9600\r]", "BR_", any));
  EXPECT_FALSE(has_reply_form(">2/BR_96\x80" "0\r]", "BR_", any));
  EXPECT_FALSE(has_reply_form(">2/LM_EN\r]", "BR_", any));
}

// The echo names the frame's address, digit for digit, as the unit writes it.
TEST(ReplyFormCheck, TheEchoNamesTheFramesAddress) {
  // The address is compared up to the slash and not by its first digit: ">22" does not answer
  // "<2", nor ">1" a frame to "<12". A reply with no address at all is refused, while an empty
  // frame lets the reply pass.
  struct Case {
    const char* reply;
    const char* frame;
    bool want;
  } cases[] = {
      {">2/BR_9600\r]", "<2/BR_\r", true},
      {">12/BR_9600\r]", "<12/BR_\r", true},
      {">8/BR_9600\r]", "<2/BR_\r", false},
      {">22/BR_9600\r]", "<2/BR_\r", false},
      {">1/BR_9600\r]", "<12/BR_\r", false},
      {"BR_9600\r]", "<2/BR_\r", false},
      {">2/BR_9600\r]", "", true},  // no frame to compare with
  };
  for (const Case& c : cases) EXPECT_EQ(echoes_frame_address(c.reply, c.frame), c.want) << c.reply;
}

// F6 asks for the identifications again along with the faults.
TEST(Reread, F6AsksForTheIdentificationsAgain) {
  LinkFixture f;
  // Three different non-zero steps, so that each 0 found afterwards must come from the call, and a
  // sequence left out of the reset would show.
  f.p.link.switch_step = 3;
  f.p.link.unit_a_step = 4;
  f.p.link.unit_b_step = 6;
  reread_everything(f.p);
  EXPECT_EQ(f.p.link.switch_step, 0);
  EXPECT_EQ(f.p.link.unit_a_step, 0);
  EXPECT_EQ(f.p.link.unit_b_step, 0);
}

}  // namespace
}  // namespace zeltra
