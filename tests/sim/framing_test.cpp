// Framing, addressing, line-setting rules, the parity hint and the switch's AUTO mode.
#include <gtest/gtest.h>

#include "sim/equipment.h"
#include "sim_test_util.h"

namespace zeltra::sim {
namespace {

using testing::frame_reply;
using testing::line;

// A fresh Equipment already works at these settings: the tests below that send at k9600E to an
// untouched model get replies.
const LineSettings k9600E = line(9600, Parity::Even);

// Each row gets two checks: the bad frame draws no reply, and a good frame sent next is answered,
// so nothing of the bad one may linger. The first row has 9 + 55 + 1 = 65 characters, one more
// than the next test accepts.
TEST(Framing, BadFramesAreDroppedAndTheUnitKeepsAnswering) {
  struct Row {
    const char* what;
    // A std::string and not a const char*, because two rows hold a NUL byte. Those rows pass their
    // length (8) explicitly, or the bytes after the NUL would be lost.
    std::string bytes;
  } rows[] = {
      {"65 characters", "<1/PACOS_" + std::string(55, '1') + "\r"},
      {"far too long", "<1/ET_" + std::string(500, 'A') + "\r"},
      {"no slash", "<1ET_\r"},
      {"empty setting frame", "<1/\r"},
      {"NUL inside", std::string("<1/E\0T_\r", 8)},
      {"control character inside", "<1/ET\x01_\r"},
      {"binary noise", std::string("\xff\xfe\x80\x00\x13\x7f\x0d\x0a", 8)},
      {"leading zero address", "<01/ET_\r"},
      {"unknown address", "<4/ET_\r"},
      {"no frame start", "1/ET_\r"},
  };
  for (const Row& r : rows) {
    Equipment eq;
    EXPECT_EQ(frame_reply(eq, r.bytes), "") << r.what;
    // The reply echoes address and command, then gives the value, and ends with CR and "]".
    EXPECT_EQ(frame_reply(eq, "<1/LM_\r"), ">1/LM_EN\r]") << "after " << r.what;
  }
}

// With the 65-character row above, this pins the limit from both sides. The count includes "<" and
// CR: 3 + 59 + 2 = 64. An error reply shows that the frame was accepted, where a dropped one would
// give silence.
TEST(Framing, ExactlySixtyFourCharactersIsStillAFrame) {
  Equipment eq;
  const std::string frame = "<1/" + std::string(59, 'X') + "_\r";
  ASSERT_EQ(frame.size(), 64u);
  EXPECT_EQ(frame_reply(eq, frame), ">1/" + std::string(59, 'X') + "_?1 UNKNOWN COMMAND\r]");
}

// The second "<" discards "<1/PAC", so only LM_ is answered. In the other string the length 18 is
// 2 NULs, 9 characters of noise with CR and LF, and the 7 of the frame; the stray CR must not
// produce a reply.
TEST(Framing, NewFrameStartRestartsAndNoiseBetweenFramesIsIgnored) {
  Equipment eq;
  EXPECT_EQ(frame_reply(eq, "<1/PAC<1/LM_\r"), ">1/LM_EN\r]");
  EXPECT_EQ(frame_reply(eq, std::string("\x00\x00garbage\r\n<1/LM_\r", 18)), ">1/LM_EN\r]");
}

TEST(Framing, SevenBitLineIgnoresTheEighthBit) {
  Equipment eq;
  std::string frame = "<1/LM_\r";
  // Sets the top bit of each character, so "<" (0x3C) arrives as 0xBC. The unit has to strip that
  // bit before it looks for the frame start, the address or the CR.
  for (char& c : frame) c = static_cast<char>(c | 0x80);
  EXPECT_EQ(frame_reply(eq, frame, k9600E), ">1/LM_EN\r]");
}

TEST(LineRules, WrongBaudRateGetsSilence) {
  for (long baud : {300L, 600L, 1200L, 2400L, 4800L, 19200L}) {
    Equipment eq;
    // PS_ and DLS_ are in the list because they do get a hint at a wrong parity; at a wrong baud
    // rate even they must stay unanswered.
    for (const char* f : {"<1/ET_\r", "<1/PS_\r", "<1/DLS_\r", "<2/ET_\r"})
      EXPECT_EQ(frame_reply(eq, f, line(baud, Parity::Even)), "") << baud << " " << f;
  }
}

// Feeds receive() byte by byte, since frame_reply takes one setting for a whole frame. If the
// stray "x" were merely skipped, the CR would complete "<1/LM_" and draw a reply; false shows that
// the frame was thrown away.
TEST(LineRules, ByteAtWrongRateSpoilsTheFrameUnderWay) {
  Equipment eq;
  Reply r;
  for (char c : std::string("<1/LM_")) eq.receive(static_cast<uint8_t>(c), k9600E, r);
  eq.receive('x', line(4800, Parity::Even), r);
  EXPECT_FALSE(eq.receive('\r', k9600E, r));
}

// One mismatch between the unit's parity and the PC's. The reply is compared exactly, including
// the two blanks before NONE.
struct HintRow {
  Parity unit;
  Parity pc;
  const char* ps_reply;
};

TEST(LineRules, ParityHintAnswersOnlyBareProbesOfTheLineUnit) {
  const HintRow rows[] = {
      {Parity::Even, Parity::Odd, ">1/PS_? EVEN\r]"},
      {Parity::Even, Parity::None, ">1/PS_? EVEN\r]"},
      {Parity::Odd, Parity::Even, ">1/PS_? ODD\r]"},
      {Parity::None, Parity::Even, ">1/PS_?  NONE\r]"},
      {Parity::None, Parity::Odd, ">1/PS_?  NONE\r]"},
  };
  for (const HintRow& r : rows) {
    Equipment eq;
    // Set directly in the model, so no PS_ frame has to be sent first.
    eq.switch_unit().port.parity = r.unit;
    const LineSettings pc = line(9600, r.pc);
    LineSettings reply_at;
    EXPECT_EQ(frame_reply(eq, "<1/PS_\r", pc, &reply_at), r.ps_reply);
    EXPECT_EQ(reply_at, line(9600, r.unit)) << "the hint goes out at the unit's own parity";
    std::string dls = r.ps_reply;
    // Swaps the two characters at index 3, so ">1/PS_? EVEN" becomes ">1/DLS_? EVEN". The offset
    // holds only while the address has one digit.
    dls.replace(3, 2, "DLS");
    EXPECT_EQ(frame_reply(eq, "<1/DLS_\r", pc), dls);
    // Anything else at the wrong parity is silence, and so is a transceiver's address.
    EXPECT_EQ(frame_reply(eq, "<1/PS_EV\r", pc), "");
    EXPECT_EQ(frame_reply(eq, "<1/ET_\r", pc), "");
    // Addresses 2 and 3 are transceivers A and B, which sit behind the switch. The probe is the
    // same, but only the unit on the line gives the hint.
    EXPECT_EQ(frame_reply(eq, "<2/PS_\r", pc), "");
    EXPECT_EQ(frame_reply(eq, "<3/DLS_\r", pc), "");
    // At the right parity it answers normally.
    EXPECT_EQ(frame_reply(eq, "<1/LM_\r", line(9600, r.unit)), ">1/LM_EN\r]");
  }
}

// In the single set-up transceiver A answers at address 1 and its own port decides the parity. The
// same PS_ frame draws a hint at even parity and the plain value at odd.
TEST(LineRules, SingleTransceiverHintsItself) {
  Equipment eq(Setup::Single);
  eq.transceiver(UnitId::A).port.parity = Parity::Odd;
  EXPECT_EQ(frame_reply(eq, "<1/PS_\r", k9600E), ">1/PS_? ODD\r]");
  EXPECT_EQ(frame_reply(eq, "<1/PS_\r", line(9600, Parity::Odd)), ">1/PS_OD\r]");
}

TEST(LineRules, BaudAndParityChangesAnswerAtTheOldSettings) {
  struct Row {
    sim::Setup setup;
    const char* frame;
    const char* reply;
    LineSettings after;
  } rows[] = {
      {Setup::Redundant, "<1/BR_4800\r", ">1/BR_4800\r]", line(4800, Parity::Even)},
      {Setup::Redundant, "<1/PS_OD\r", ">1/PS_OD\r]", line(9600, Parity::Odd)},
      {Setup::Redundant, "<1/PS_NO\r", ">1/PS_NO\r]", line(9600, Parity::None)},
      {Setup::Single, "<1/BR_19200\r", ">1/BR_19200\r]", line(19200, Parity::Even)},
      {Setup::Single, "<1/PS_NO\r", ">1/PS_NO\r]", line(9600, Parity::None)},
  };
  for (const Row& r : rows) {
    Equipment eq(r.setup);
    LineSettings reply_at;
    EXPECT_EQ(frame_reply(eq, r.frame, k9600E, &reply_at), r.reply);
    // The confirmation must go out at the settings the PC used, or the PC could not read it.
    EXPECT_EQ(reply_at, k9600E) << r.frame;
    EXPECT_EQ(eq.line_settings(), r.after) << r.frame;
    // ET_ is used because it gets no parity hint. A bare PS_ at the old parity would be answered
    // and hide the change.
    EXPECT_EQ(frame_reply(eq, "<1/ET_\r", k9600E), "") << "old settings no longer work";
    EXPECT_NE(frame_reply(eq, "<1/ET_\r", r.after), "") << "new settings do";
  }
}

TEST(AddressRules, ChangesAreAnsweredFromTheOldAddress) {
  Equipment eq;
  EXPECT_EQ(frame_reply(eq, "<1/ASR_9\r"), ">1/ASR_9\r]");
  EXPECT_EQ(frame_reply(eq, "<1/ET_\r"), "");
  EXPECT_EQ(frame_reply(eq, "<9/ASR_\r"), ">9/ASR_9\r]");

  // A transceiver's address is set through the switch, framed with the switch's address.
  EXPECT_EQ(frame_reply(eq, "<9/ASA_20\r"), ">9/ASA_20\r]");
  // Address 2 falls silent although the order went to address 9: ASA_ moved transceiver A to 20.
  // In the PACOS_ value below, the second pair of digits is that address in hex (0x14 = 20) and
  // the third is B's, 03.
  EXPECT_EQ(frame_reply(eq, "<2/ET_\r"), "");
  EXPECT_EQ(frame_reply(eq, "<20/AS_\r"), ">20/AS_20\r]");
  EXPECT_EQ(frame_reply(eq, "<9/PACOS_\r"), ">9/PACOS_0F14030000\r]");

  Equipment single(Setup::Single);
  EXPECT_EQ(frame_reply(single, "<1/AS_12\r"), ">1/AS_12\r]");
  EXPECT_EQ(frame_reply(single, "<12/AS_\r"), ">12/AS_12\r]");
}

TEST(AutoSwitching, FaultyTransceiverLosesTheLinkOnlyInAuto) {
  Equipment eq;
  Transceiver& a = eq.transceiver(UnitId::A);
  a.faults.set_fault(kTrxUl, true);
  // Setting a fault moves nothing by itself; the links are reconsidered in this call.
  eq.apply_auto_switching();
  EXPECT_FALSE(eq.switch_unit().uplink_on_a);
  EXPECT_TRUE(eq.switch_unit().downlink_on_a) << "the downlink has no fault";
  // The switch reports Unit A's uplink fault (character 1, bit 2) and uplink on B.
  EXPECT_EQ(frame_reply(eq, "<1/PACFS_\r"), ">1/PACFS_\x08\x0a\x08\x08\r]");
  // Compared with the 0F of a fresh unit, the first byte has lost its lowest bit (0E) because the
  // uplink is now on B.
  EXPECT_EQ(frame_reply(eq, "<1/PACOS_\r"), ">1/PACOS_0E02030000\r]");
  // The fault going away does not move the link back.
  a.faults.set_fault(kTrxUl, false);
  eq.apply_auto_switching();
  EXPECT_FALSE(eq.switch_unit().uplink_on_a);

  Equipment manual;
  // Only the downlink leaves AUTO here, and the fault is put on the downlink to match.
  manual.switch_unit().downlink_auto = false;
  manual.transceiver(UnitId::A).faults.set_fault(kTrxDl, true);
  manual.apply_auto_switching();
  EXPECT_TRUE(manual.switch_unit().downlink_on_a);

  Equipment both;  // nowhere better to go
  both.transceiver(UnitId::A).faults.set_fault(kTrxUl, true);
  both.transceiver(UnitId::B).faults.set_fault(kTrxUl, true);
  both.apply_auto_switching();
  EXPECT_TRUE(both.switch_unit().uplink_on_a);
}

// Each character of the value starts from 8 and its items add their bits. For A that gives 8 + 1 =
// 0x09, 8 + 64 = 0x48, 8 + 16 = 0x18, 0x08 untouched, and 8 + 4 = 0x0C. Item 5 has both flags, yet
// its bit 4 is absent from 0x48.
TEST(FaultStatus, BitsFollowTheFaultTablesAndNotAvailableWins) {
  Equipment eq;
  Transceiver& a = eq.transceiver(UnitId::A);
  a.faults.set_fault(0, true);   // RST: char 0 bit 1
  a.faults.set_fault(5, true);   // HPA: char 1 bit 4
  a.faults.set_na(5, true);      // ...but not available: only bit 64
  a.faults.set_na(6, true);      // LNA n/a: char 2 bit 16
  a.faults.set_fault(14, true);  // ITM: char 4 bit 4
  EXPECT_EQ(frame_reply(eq, "<2/PACFS_\r"), ">2/PACFS_\x09\x48\x18\x08\x0c\r]");
  SwitchUnit& s = eq.switch_unit();
  s.faults.set_fault(0, true);  // XVA
  s.faults.set_na(9, true);     // DLS n/a: char 3 bit 16
  EXPECT_EQ(frame_reply(eq, "<1/PACFS_\r"), ">1/PACFS_\x09\x08\x08\x18\r]");
}

TEST(FaultStatus, NoItemCombinationPutsFrameCharactersInTheValue) {
  Equipment eq;
  Transceiver& a = eq.transceiver(UnitId::A);
  for (std::size_t i = 0; i < kTransceiverFaultItems.size(); ++i) {
    // Flags pile up over the loop, and the value is read once, with each item both faulty and not
    // available.
    a.faults.set_fault(static_cast<int>(i), true);
    a.faults.set_na(static_cast<int>(i), true);
  }
  const std::string reply = frame_reply(eq, "<2/PACFS_\r");
  // ">2/PACFS_" takes 9 characters, and a transceiver's value is the 5 after it.
  const std::string value = reply.substr(9, 5);
  EXPECT_EQ(value.find_first_of("?]>\r"), std::string::npos);
}

}  // namespace
}  // namespace zeltra::sim

namespace zeltra::sim {
namespace {

// What an operator types in terminal mode, mistakes included.
TEST(Framing, HandTypedFrames) {
  // Two error forms appear in the rows. ?1 echoes the unknown command as typed, with "_" added if
  // it was left out; ?2 refuses an argument and does not echo it.
  const struct {
    const char* frame;
    const char* reply;  // "" for silence
  } rows[] = {
      {"\r", ""},                                   // Enter on an empty line
      {"<1/ET_", ""},                               // no carriage return yet: no frame
      {"< 1/ET_\r", ""},                            // a blank in the address
      {"<1 /ET_\r", ""},
      {"<1/et_\r", ">1/et_?1 UNKNOWN COMMAND\r]"},  // lower case from a macro file
      {"<1/BR_ 9600\r", ">1/BR_?2\r]"},             // a blank before the argument
      {"<1/LM_EN \r", ">1/LM_?2\r]"},               // and after it
      {"<1/PS_ODD\r", ">1/PS_?2\r]"},
      {"<1/PACOS\r", ">1/PACOS_?1 UNKNOWN COMMAND\r]"},
      {"<1//ET_\r", ">1//ET_?1 UNKNOWN COMMAND\r]"},
      {"<1/ET_<1/LM_\r", ">1/LM_EN\r]"},           // "<" typed again starts afresh
  };
  for (const auto& r : rows) {
    // A new unit for each row, because a row such as "<1/ET_" leaves a frame open that the next
    // one must not inherit.
    Equipment eq(Setup::Redundant);
    EXPECT_EQ(frame_reply(eq, r.frame), r.reply) << "frame " << r.frame;
  }
}

}  // namespace
}  // namespace zeltra::sim
