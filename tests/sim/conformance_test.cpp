// Every command in, the exact reply bytes out, for both set-ups.
#include <gtest/gtest.h>

#include <functional>

#include "sim/equipment.h"
#include "sim_test_util.h"

namespace zeltra::sim {
namespace {

using testing::frame_reply;
using testing::line;

// A frame carries the address, the command and its argument up to the carriage return. A reply
// repeats address and command and ends with a carriage return and a bracket.
struct Case {
  const char* frame;
  const char* reply;  // "" for silence
};

// Redundant set-up at addresses other than the defaults: switch 7, Unit A 12, Unit B 13.
Equipment redundant_at_7_12_13() {
  Equipment eq(Setup::Redundant);
  // The three addresses differ from each other and from the defaults, so a reply that used a fixed
  // address would not match.
  eq.switch_unit().address = 7;
  eq.transceiver(UnitId::A).address = 12;
  eq.transceiver(UnitId::B).address = 13;
  return eq;
}

// Since each row builds its own equipment, the order of the rows has no effect: the row that sends
// LM_LK to lock the unit does not make the settings after it fail.
void run_cases(const std::function<Equipment()>& make, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Equipment eq = make();  // a fresh unit each time: settings must not leak between rows
    EXPECT_EQ(frame_reply(eq, c.frame), c.reply) << "frame " << c.frame;
  }
}

// An empty argument asks for a value where the command can be polled, and a given argument sets
// it. ULS_ has no such poll and answers ?2.
TEST(SwitchUnitConformance, PollsAndSettingsUnlocked) {
  // The error rows keep three answers apart. ?1 means that the unit does not know the command,
  // which includes ET without its underscore and commands that only a transceiver has. ?2 means a
  // missing argument or one of the wrong kind, such as 1X or -3. A proper number outside the
  // limits is refused as out of range: 255 is accepted for ASA, 0 and 256 are not.
  run_cases(redundant_at_7_12_13, {
      {"<7/ET_\r", ">7/ET_\r- SWU-880 SW_1.4\rA = TRX-4400 SW_2.0\rB = TRX-4400 SW_2.0\r]"},
      {"<7/PACOS_\r", ">7/PACOS_0F0C0D0000\r]"},
      {"<7/PACMS_\r", ">7/PACMS_AEAE7E96\r]"},
      {"<7/PACFS_\r", ">7/PACFS_\x08\x08\x08\x08\r]"},
      {"<7/ASR_\r", ">7/ASR_7\r]"},
      {"<7/BR_\r", ">7/BR_9600\r]"},
      {"<7/PS_\r", ">7/PS_EV\r]"},
      {"<7/LM_\r", ">7/LM_EN\r]"},
      {"<7/DLS_\r", ">7/DLS_A\r]"},
      {"<7/POLL_A\r", ">7/POLL_A\rAddress = 12\rBaud Rate = 9600\rParity = EV\r]"},
      {"<7/POLL_B\r", ">7/POLL_B\rAddress = 13\rBaud Rate = 9600\rParity = EV\r]"},
      {"<7/POLL_C\r", ">7/POLL_?2\r]"},
      {"<7/ULS_B\r", ">7/ULS_B\r]"},
      {"<7/DLS_B\r", ">7/DLS_B\r]"},
      {"<7/ULM_MAN\r", ">7/ULM_MAN\r]"},
      {"<7/DLM_AUTO\r", ">7/DLM_AUTO\r]"},
      {"<7/ASA_20\r", ">7/ASA_20\r]"},
      {"<7/ASB_255\r", ">7/ASB_255\r]"},
      {"<7/LM_LK\r", ">7/LM_LK\r]"},
      {"<7/BR_19200\r", ">7/BR_19200\r]"},
      {"<7/PS_NO\r", ">7/PS_NO\r]"},
      // errors and refusals
      {"<7/ULS_\r", ">7/ULS_?2\r]"},
      {"<7/ULS_C\r", ">7/ULS_?2\r]"},
      {"<7/ULM_AUT\r", ">7/ULM_?2\r]"},
      {"<7/BR_1234\r", ">7/BR_?2\r]"},
      {"<7/ET_X\r", ">7/ET_?2\r]"},
      {"<7/ASA_0\r", ">7/ASA_REFUSED: OUT OF RANGE\r]"},
      {"<7/ASA_256\r", ">7/ASA_REFUSED: OUT OF RANGE\r]"},
      {"<7/ASB_1X\r", ">7/ASB_?2\r]"},  // not a number: the wrong kind
      {"<7/ASR_-3\r", ">7/ASR_?2\r]"},
      {"<7/UCF_6200.0\r", ">7/UCF_?1 UNKNOWN COMMAND\r]"},
      {"<7/SEL_\r", ">7/SEL_?1 UNKNOWN COMMAND\r]"},
      {"<7/NOPE_1\r", ">7/NOPE_?1 UNKNOWN COMMAND\r]"},
      {"<7/ET\r", ">7/ET_?1 UNKNOWN COMMAND\r]"},
  });
}

TEST(SwitchUnitConformance, LockedRefusesEverySettingButLock) {
  // The lock is set directly in the unit, so every row starts from a locked switch without sending
  // LM_LK first.
  auto locked = [] {
    Equipment eq = redundant_at_7_12_13();
    eq.switch_unit().locked = true;
    return eq;
  };
  // Polls are still answered while the unit is locked. LM_EN must be accepted as well, or the lock
  // could not be lifted over the line.
  run_cases(locked, {
      {"<7/LM_\r", ">7/LM_LK\r]"},
      {"<7/PACOS_\r", ">7/PACOS_0F0C0D0000\r]"},
      {"<7/POLL_A\r", ">7/POLL_A\rAddress = 12\rBaud Rate = 9600\rParity = EV\r]"},
      {"<7/ULS_B\r", ">7/ULS_REFUSED: UNIT LOCKED\r]"},
      {"<7/ULM_MAN\r", ">7/ULM_REFUSED: UNIT LOCKED\r]"},
      {"<7/ASA_20\r", ">7/ASA_REFUSED: UNIT LOCKED\r]"},
      {"<7/ASR_9\r", ">7/ASR_REFUSED: UNIT LOCKED\r]"},
      {"<7/BR_4800\r", ">7/BR_REFUSED: UNIT LOCKED\r]"},
      {"<7/PS_OD\r", ">7/PS_REFUSED: UNIT LOCKED\r]"},
      {"<7/LM_EN\r", ">7/LM_EN\r]"},
  });
  // A refused setting changes nothing.
  Equipment eq = locked();
  frame_reply(eq, "<7/ULS_B\r");
  EXPECT_TRUE(eq.switch_unit().uplink_on_a);
}

// A setting is answered with the value that was stored, not the one that was sent. Uplink
// frequencies are rounded to whole MHz, so 6200.6 comes back as 6201.0. DCA goes in steps of 0.5,
// so 3.2 becomes 3.0 and 3.3 becomes 3.5.
TEST(TransceiverConformance, PollsAndSettingsUnlocked) {
  // Limits are applied to the number as sent, before rounding: 5849.9 is refused although it would
  // round to the accepted 5850, and so is a DCA of 31.1 although 31.0 is accepted. SEL_2 is
  // refused because preset 2 is empty, as the SEL_ poll shows with "2 None", while SEL_4 and SEL_0
  // name presets that do not exist. PGM_2 is accepted, since storing into an empty preset is how
  // it gets filled.
  run_cases(redundant_at_7_12_13, {
      {"<12/ET_\r", ">12/ET_TRX-4400 SW_2.0\r]"},
      {"<13/ET_\r", ">13/ET_TRX-4400 SW_2.0\r]"},
      {"<12/PACOS_\r", ">12/PACOS_181F0F6E7D1942\r]"},
      {"<12/PACMS_\r", ">12/PACMS_555362E6EA9D9FF0\r]"},
      {"<12/PACFS_\r", ">12/PACFS_\x08\x08\x08\x08\x08\r]"},
      {"<12/SEL_\r", ">12/SEL_\r 1 UCF=6175.0\rDCF=3950.0\rUCA=12.5\rDCA=3.0\r 2 None\r"
                     " 3 UCF=6200.0\rDCF=3975.0\rUCA=10.0\rDCA=0\r]"},
      {"<12/PGM_\r", ">12/PGM_1 PROG 2 NONE 3 PROG\r]"},
      {"<12/AS_\r", ">12/AS_12\r]"},
      {"<12/BR_\r", ">12/BR_9600\r]"},
      {"<12/PS_\r", ">12/PS_EV\r]"},
      {"<12/LM_\r", ">12/LM_EN\r]"},
      {"<12/RFJ_\r", ">12/RFJ_0\r]"},
      {"<12/RSW_\r", ">12/RSW_DEP\r]"},
      {"<12/LFE_\r", ">12/LFE_OFF\r]"},
      {"<12/LPE_\r", ">12/LPE_OFF\r]"},
      {"<12/XFE_\r", ">12/XFE_OFF\r]"},
      {"<12/UCF_6200.0\r", ">12/UCF_6200.0\r]"},
      {"<12/UCF_6200.04\r", ">12/UCF_6200.0\r]"},
      {"<12/UCF_6200.6\r", ">12/UCF_6201.0\r]"},
      {"<12/UCF_5850\r", ">12/UCF_5850.0\r]"},
      {"<12/DCF_3975.0\r", ">12/DCF_3975.0\r]"},
      {"<12/UCA_25.4\r", ">12/UCA_25.4\r]"},
      {"<12/UCA_0\r", ">12/UCA_0.0\r]"},
      {"<12/DCA_3.2\r", ">12/DCA_3.0\r]"},
      {"<12/DCA_3.3\r", ">12/DCA_3.5\r]"},
      {"<12/DCA_31.0\r", ">12/DCA_31.0\r]"},
      {"<12/RF_WRM\r", ">12/RF_WRM\r]"},
      {"<12/RF_OFF\r", ">12/RF_OFF\r]"},
      {"<12/SEL_3\r", ">12/SEL_3\r]"},
      {"<12/PGM_2\r", ">12/PGM_2\r]"},
      {"<12/CPGM_1\r", ">12/CPGM_1\r]"},
      {"<12/AS_40\r", ">12/AS_40\r]"},
      {"<12/RFJ_255\r", ">12/RFJ_255\r]"},
      {"<12/RSW_INDEP\r", ">12/RSW_INDEP\r]"},
      {"<12/LFE_ON\r", ">12/LFE_ON\r]"},
      {"<12/LPE_ON\r", ">12/LPE_ON\r]"},
      {"<12/XFE_ON\r", ">12/XFE_ON\r]"},
      {"<12/CLNA_\r", ">12/CLNA_OK\r]"},
      {"<12/LM_LK\r", ">12/LM_LK\r]"},
      {"<12/BR_2400\r", ">12/BR_2400\r]"},
      {"<12/PS_OD\r", ">12/PS_OD\r]"},
      // errors and refusals
      {"<12/UCF_7000.0\r", ">12/UCF_REFUSED: OUT OF RANGE\r]"},
      {"<12/UCF_5849.9\r", ">12/UCF_REFUSED: OUT OF RANGE\r]"},
      {"<12/UCF_62x0\r", ">12/UCF_?2\r]"},
      {"<12/DCA_-1\r", ">12/DCA_?2\r]"},
      {"<12/DCF_4200.1\r", ">12/DCF_REFUSED: OUT OF RANGE\r]"},
      {"<12/UCA_25.5\r", ">12/UCA_REFUSED: OUT OF RANGE\r]"},
      {"<12/DCA_31.1\r", ">12/DCA_REFUSED: OUT OF RANGE\r]"},
      {"<12/SEL_2\r", ">12/SEL_REFUSED: OUT OF RANGE\r]"},
      {"<12/SEL_4\r", ">12/SEL_REFUSED: OUT OF RANGE\r]"},
      {"<12/RFJ_256\r", ">12/RFJ_REFUSED: OUT OF RANGE\r]"},
      {"<12/AS_0\r", ">12/AS_REFUSED: OUT OF RANGE\r]"},
      {"<12/AS_256\r", ">12/AS_REFUSED: OUT OF RANGE\r]"},
      {"<12/SEL_0\r", ">12/SEL_REFUSED: OUT OF RANGE\r]"},
      {"<12/PGM_4\r", ">12/PGM_REFUSED: OUT OF RANGE\r]"},
      {"<12/CPGM_0\r", ">12/CPGM_REFUSED: OUT OF RANGE\r]"},
      // an argument that is not a number at all is of the wrong kind
      {"<12/SEL_X\r", ">12/SEL_?2\r]"},
      {"<12/CPGM_-1\r", ">12/CPGM_?2\r]"},
      {"<12/RFJ_1.5\r", ">12/RFJ_?2\r]"},
      {"<12/AS_B\r", ">12/AS_?2\r]"},
      {"<12/RF_MAYBE\r", ">12/RF_?2\r]"},
      {"<12/UCF_\r", ">12/UCF_?2\r]"},
      {"<12/RF_\r", ">12/RF_?2\r]"},
      {"<12/CPGM_\r", ">12/CPGM_?2\r]"},
      {"<12/CLNA_X\r", ">12/CLNA_?2\r]"},
      {"<12/PACOS_1\r", ">12/PACOS_?2\r]"},
      {"<12/DLS_\r", ">12/DLS_?1 UNKNOWN COMMAND\r]"},
      {"<12/POLL_A\r", ">12/POLL_?1 UNKNOWN COMMAND\r]"},
      {"<12/ULS_A\r", ">12/ULS_?1 UNKNOWN COMMAND\r]"},
  });
}

// The same equipment is used for all steps, as each poll reports what the settings before it have
// left.
TEST(TransceiverConformance, SettingsChangeWhatThePollsReport) {
  Equipment eq = redundant_at_7_12_13();
  frame_reply(eq, "<12/UCF_6200.0\r");  // also turns RF off
  frame_reply(eq, "<12/DCA_31.0\r");
  // The reply starts with the uplink frequency in hexadecimal: 1838 is 6200, where 181F stood for
  // 6175 before. The downlink part, 0F6E for 3950, has not changed.
  EXPECT_EQ(frame_reply(eq, "<12/PACOS_\r"), ">12/PACOS_18380F6E7DFA00\r]");
  // Stores the working values in preset 2 and must come before SEL_1, which replaces them with
  // those of preset 1. The SEL_ poll below therefore lists 6200.0, 3950.0, 12.5 and 31.0 under
  // preset 2, while PACOS is back at 181F.
  frame_reply(eq, "<12/PGM_2\r");
  frame_reply(eq, "<12/SEL_1\r");
  EXPECT_EQ(frame_reply(eq, "<12/PACOS_\r"), ">12/PACOS_181F0F6E7D1902\r]");
  EXPECT_EQ(frame_reply(eq, "<12/PGM_\r"), ">12/PGM_1 PROG 2 PROG 3 PROG\r]");
  EXPECT_EQ(frame_reply(eq, "<12/SEL_\r"),
            ">12/SEL_\r 1 UCF=6175.0\rDCF=3950.0\rUCA=12.5\rDCA=3.0\r 2 UCF=6200.0\rDCF=3950.0\r"
            "UCA=12.5\rDCA=31.0\r 3 UCF=6200.0\rDCF=3975.0\rUCA=10.0\rDCA=0\r]");
  // Clearing a preset only empties its place; presets 1 and 2 keep their numbers.
  frame_reply(eq, "<12/CPGM_3\r");
  EXPECT_EQ(frame_reply(eq, "<12/PGM_\r"), ">12/PGM_1 PROG 2 PROG 3 NONE\r]");
  // Unit B is a separate unit.
  EXPECT_EQ(frame_reply(eq, "<13/PACOS_\r"), ">13/PACOS_181F0F6E7D1942\r]");
}

TEST(TransceiverConformance, LockedRefusesEverySettingButLock) {
  // Only Unit A is locked, so the last row can show that the lock belongs to one transceiver and
  // not to the whole set-up.
  auto locked = [] {
    Equipment eq = redundant_at_7_12_13();
    eq.transceiver(UnitId::A).locked = true;
    return eq;
  };
  // The argument decides what the lock stops: SEL_ without one is a poll and is answered, SEL_1
  // would change the working values and is refused. CLNA_ has no argument but is refused too, as
  // it is an action and not a poll.
  run_cases(locked, {
      {"<12/LM_\r", ">12/LM_LK\r]"},
      {"<12/PACOS_\r", ">12/PACOS_181F0F6E7D1942\r]"},
      {"<12/SEL_\r", ">12/SEL_\r 1 UCF=6175.0\rDCF=3950.0\rUCA=12.5\rDCA=3.0\r 2 None\r"
                     " 3 UCF=6200.0\rDCF=3975.0\rUCA=10.0\rDCA=0\r]"},
      {"<12/UCF_6200.0\r", ">12/UCF_REFUSED: UNIT LOCKED\r]"},
      {"<12/RF_OFF\r", ">12/RF_REFUSED: UNIT LOCKED\r]"},
      {"<12/SEL_1\r", ">12/SEL_REFUSED: UNIT LOCKED\r]"},
      {"<12/PGM_2\r", ">12/PGM_REFUSED: UNIT LOCKED\r]"},
      {"<12/CLNA_\r", ">12/CLNA_REFUSED: UNIT LOCKED\r]"},
      {"<12/BR_4800\r", ">12/BR_REFUSED: UNIT LOCKED\r]"},
      {"<12/LM_EN\r", ">12/LM_EN\r]"},
      // Unit B is not locked.
      {"<13/RF_OFF\r", ">13/RF_OFF\r]"},
  });
}

TEST(TransceiverConformance, OldSoftwareCountsInStepsOf2_5MHzAndLacksSomeSettings) {
  auto old_software = [] {
    Equipment eq = redundant_at_7_12_13();
    // Changing the version text is all it takes; the unit derives its step size and its set of
    // commands from it.
    eq.transceiver(UnitId::A).software = "TRX-4400 SW_1.6";
    return eq;
  };
  // Frequencies are kept as a count of 2.5 MHz steps, so a value is rounded to the nearest step.
  // 6176.0 / 2.5 = 2470.4 becomes 2470, which is 6175.0; 6176.3 / 2.5 = 2470.52 becomes 2471,
  // which is 6177.5. In the PACOS reply 09A6 is 2470 and 062C is 1580. The commands RSW, LFE and
  // LPE are answered with ?5, with or without an argument, while XFE works as before.
  run_cases(old_software, {
      {"<12/ET_\r", ">12/ET_TRX-4400 SW_1.6\r]"},
      {"<12/PACOS_\r", ">12/PACOS_09A6062C7D1942\r]"},  // 2470 x 2.5, 1580 x 2.5
      {"<12/UCF_6176.0\r", ">12/UCF_6175.0\r]"},
      {"<12/UCF_6176.3\r", ">12/UCF_6177.5\r]"},
      {"<12/RSW_\r", ">12/RSW_?5\r]"},
      {"<12/LFE_ON\r", ">12/LFE_?5\r]"},
      {"<12/LPE_\r", ">12/LPE_?5\r]"},
      {"<12/XFE_\r", ">12/XFE_OFF\r]"},
  });
}

TEST(SingleSetUp, OneTransceiverAnswersAtItsAddress) {
  auto single_at_5 = [] {
    Equipment eq(Setup::Single);
    eq.transceiver(UnitId::A).address = 5;
    return eq;
  };
  // The reply to AS_6 still carries address 5, the one the frame was sent to. Addresses 1 to 3
  // stay silent because nothing listens there once the unit has been moved to 5. POLL and ULS
  // belong to the switch unit, which this set-up does not have, so they are unknown commands.
  run_cases(single_at_5, {
      {"<5/ET_\r", ">5/ET_TRX-4400 SW_2.0\r]"},
      {"<5/PACOS_\r", ">5/PACOS_181F0F6E7D1942\r]"},
      {"<5/AS_\r", ">5/AS_5\r]"},
      {"<5/AS_6\r", ">5/AS_6\r]"},
      {"<5/POLL_A\r", ">5/POLL_?1 UNKNOWN COMMAND\r]"},
      {"<5/ULS_A\r", ">5/ULS_?1 UNKNOWN COMMAND\r]"},
      {"<1/ET_\r", ""},
      {"<2/ET_\r", ""},
      {"<3/ET_\r", ""},
  });
  // Without a change of address the single transceiver answers at 1.
  Equipment eq(Setup::Single);
  EXPECT_EQ(frame_reply(eq, "<1/ET_\r"), ">1/ET_TRX-4400 SW_2.0\r]");
}

// A silent transceiver shows in two ways: it sends nothing when addressed itself, and the switch
// unit reports it as missing in its own replies. Unit B must not be affected, and Unit A must
// answer again as soon as the flag is taken back.
TEST(RedundantSetUp, SilentTransceiverIsReportedAsNone) {
  Equipment eq = redundant_at_7_12_13();
  eq.transceiver(UnitId::A).silent = true;
  EXPECT_EQ(frame_reply(eq, "<7/ET_\r"),
            ">7/ET_\r- SWU-880 SW_1.4\rA = None\rB = TRX-4400 SW_2.0\r]");
  EXPECT_EQ(frame_reply(eq, "<12/ET_\r"), "");
  EXPECT_EQ(frame_reply(eq, "<7/POLL_A\r"), ">7/POLL_A\rUnable to poll Unit A\r]");
  EXPECT_EQ(frame_reply(eq, "<13/ET_\r"), ">13/ET_TRX-4400 SW_2.0\r]");
  eq.transceiver(UnitId::A).silent = false;
  EXPECT_EQ(frame_reply(eq, "<12/ET_\r"), ">12/ET_TRX-4400 SW_2.0\r]");
}

TEST(RedundantSetUp, SwitchReportsTransceiverPortsAndAddresses) {
  Equipment eq = redundant_at_7_12_13();
  // Each transceiver's own port is stored and reported; the PC's line stays as it was.
  LineSettings at;
  EXPECT_EQ(frame_reply(eq, "<12/BR_4800\r", line(9600, Parity::Even), &at), ">12/BR_4800\r]");
  EXPECT_EQ(at, line(9600, Parity::Even));
  EXPECT_EQ(frame_reply(eq, "<13/PS_NO\r"), ">13/PS_NO\r]");
  // Unit A still answers on the usual line although it has just been given 4800 baud.
  EXPECT_EQ(frame_reply(eq, "<12/ET_\r"), ">12/ET_TRX-4400 SW_2.0\r]");
  // Only the end of the reply differs from that of an unchanged set-up, 1002 instead of 0000. The
  // part before it holds the addresses, 0C for 12 and 0D for 13, and stays the same.
  EXPECT_EQ(frame_reply(eq, "<7/PACOS_\r"), ">7/PACOS_0F0C0D1002\r]");
  EXPECT_EQ(frame_reply(eq, "<7/POLL_B\r"), ">7/POLL_B\rAddress = 13\rBaud Rate = 9600\rParity = NO\r]");
}

}  // namespace
}  // namespace zeltra::sim
