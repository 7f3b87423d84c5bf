/*
 * Feeds equipment replies to the decoders and checks the fields, headers, link flags and screen
 * cells that result. Most tests use reply(), which passes through dispatch_reply, while decode()
 * goes straight to the decoder for short or odd values. The command code must suit the text: 1, 5
 * and 9 go with identifications, 2, 6 and 10 with operating records, and 3, 7 and 11 with monitor
 * values. Addresses and identifications are remembered from reply to reply, so the order of calls
 * within a test matters, and some loops build a new fixture per case.
 */
#include "link/decoders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "decode_helpers.h"
#include "link/identification.h"

namespace zeltra {
namespace {

using test::LinkFixture;
using test::decode;
using test::reply;
using test::screen_text;
using test::status;

// The text after the underscore starts with a carriage return, and the three names follow the
// markers "-", "A =" and "B =". The part up to the first carriage return is empty, so the names
// have to be found in the rest of the reply.
constexpr const char* kSwitchId =
    ">1/ET_\r- SWU-880 SW_1.4\rA = TRX-4400 SW_2.0\rB = TRX-4400 SW_2.0\r]";

struct Decoders : ::testing::Test {
  LinkFixture f{true};
  void SetUp() override {
    // Seventeen characters, the full width of a header. A unit that shows this text takes its next
    // well-formed identification at once.
    for (Unit u : kUnits) std::strcpy(f.p.screens.unit_id_text[u], "No Communication ");
  }
};

TEST_F(Decoders, SwitchIdentificationSetsAllThreeHeaders) {
  // Parks the text position away from the headers, so the check further down can tell that drawing
  // them put it back.
  f.platform.console().set_text_position(9, 9);
  reply(f, 1, Unit::Switch, kSwitchId);
  EXPECT_STREQ(f.p.screens.unit_id_text[Unit::Switch], "SWU-880 SW_1.4");
  EXPECT_STREQ(f.p.screens.unit_id_text[Unit::A], "TRX-4400 SW_2.0");
  EXPECT_STREQ(f.p.screens.unit_id_text[Unit::B], "TRX-4400 SW_2.0");
  // The name is 14 characters long, and the three blanks wipe out the rest of the longer text that
  // stood there.
  EXPECT_EQ(screen_text(f, 2, 7, 17), "SWU-880 SW_1.4   ");
  EXPECT_EQ(screen_text(f, 2, 37, 17), "TRX-4400 SW_2.0  ");
  EXPECT_EQ(screen_text(f, 2, 63, 17), "TRX-4400 SW_2.0  ");
  EXPECT_EQ(f.platform.console().get_text_position().row, 9);
  for (Unit u : kUnits) EXPECT_EQ(f.p.link.no_comm[u], 0) << u;
  EXPECT_EQ(f.p.link.snapshot_pending, 1);
  // reply() sets the lock to 1 before dispatching, so 0 here means that the dispatcher released
  // it.
  EXPECT_EQ(f.p.link.key_lock, 0);
  EXPECT_EQ(f.p.core.reply_buffer[0], '\0');
  EXPECT_EQ(f.p.core.reply_write_pos, 0u);
  EXPECT_EQ(f.p.link.tx_buffer[0], '\0');
}

TEST_F(Decoders, SwitchIdentificationEdgeCases) {
  // Handed to the decoder directly, because some of these texts have no closing bracket or are too
  // short to be a complete reply.
  struct Case {
    const char* reply;
    const char* id[3];
    uint8_t no_comm[3];
  } cases[] = {
      // a silent transceiver is reported as None: its header stays
      {">1/ET_\r- SWU-880 SW_1.4\rA = None\rB = TRX-4400 SW_1.6\r]",
       {"SWU-880 SW_1.4", "No Communication ", "TRX-4400 SW_1.6"}, {0, 1, 0}},
      // no B marker: an empty text blanks Unit B's header
      {">1/ET_\r- SWU-880 SW_1.4\rA = TRX-4400 SW_2.0\r]",
       {"SWU-880 SW_1.4", "TRX-4400 SW_2.0", ""}, {0, 0, 0}},
      // too short, or an error reply: nothing changes
      {">1/ET_- SWU]", {"No Communication ", "No Communication ", "No Communication "}, {1, 1, 1}},
      {">1/ET_?1 UNKNOWN COMMAND\r]",
       {"No Communication ", "No Communication ", "No Communication "}, {1, 1, 1}},
      // an overlong text is cut to the header's 17 characters
      {">1/ET_\r- SWU-880 SW_1.4 EXTENDED 2026\rA = N\rB = N\r]",
       {"SWU-880 SW_1.4 EX", "No Communication ", "No Communication "}, {0, 1, 1}},
      // markers at the very end: nothing is read past the reply
      {">1/ET_\r- SWU-880 SW_1.4\rxx A", {"SWU-880 SW_1.4", "", ""}, {0, 0, 0}},
      {">1/ET_\rSWU 880 SW_1.4 -", {"", "", ""}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // A new fixture per case. With a shared one, the name accepted in one case would make the next
    // case's name a change that waits for a second reply.
    LinkFixture g;
    for (Unit u : kUnits) std::strcpy(g.p.screens.unit_id_text[u], "No Communication ");
    decode(g, 1, Unit::Switch, c.reply);
    for (Unit u : kUnits) {
      EXPECT_STREQ(g.p.screens.unit_id_text[u], c.id[unit_index(u)]) << c.reply << " unit " << u;
      EXPECT_EQ(g.p.link.no_comm[u], c.no_comm[unit_index(u)]) << c.reply << " unit " << u;
    }
  }
}

// The low digit carries the four selections and the high digit puts N/A over them. In 25, the 5
// gives A twice and MAN for DLM, while the 2 makes ULM N/A. In 1F the low digit is full, yet ULS
// is N/A. The repeated 0F at the end checks that a field comes back from N/A.
TEST_F(Decoders, SwitchOperatingSelections) {
  struct Case {
    const char* s;
    const char* uls;
    const char* ulm;
    const char* dls;
    const char* dlm;
  } cases[] = {
      {"0F", "A", "AUTO", "A", "AUTO"}, {"00", "B", "MAN", "B", "MAN"},
      {"20", "B", "N/A", "B", "MAN"},
      {"1F", "N/A", "AUTO", "A", "AUTO"}, {"F0", "N/A", "N/A", "N/A", "N/A"},
      {"25", "A", "N/A", "A", "MAN"},   {"0F", "A", "AUTO", "A", "AUTO"},
  };
  for (const Case& c : cases) {
    reply(f, 2, Unit::Switch, std::string(">1/PACOS_") + c.s + "0203\r]");
    EXPECT_EQ(status(f, Unit::Switch, 0), c.uls) << c.s;
    EXPECT_EQ(status(f, Unit::Switch, 1), c.ulm) << c.s;
    EXPECT_EQ(status(f, Unit::Switch, 2), c.dls) << c.s;
    EXPECT_EQ(status(f, Unit::Switch, 3), c.dlm) << c.s;
  }
  // Redrawn in the switch column.
  EXPECT_EQ(screen_text(f, 7, 10, 1), "A");
}

TEST_F(Decoders, SwitchOperatingAddressesAndPortTexts) {
  // Both old addresses differ from the 7 and 42 in the records below, so both fields have a change
  // to confirm.
  set_field_text(comm_field(f.p, Unit::A, 0), "2");
  set_field_text(comm_field(f.p, Unit::B, 0), "3");
  // New addresses: taken when the second record agrees.
  reply(f, 2, Unit::Switch, ">1/PACOS_0F072A6121\r]");
  reply(f, 2, Unit::Switch, ">1/PACOS_0F072A6121\r]");
  // The pair 07 is 7 and 2A is 42. The digits 61 then give Unit A's port, 6 for 19200 and 1 for
  // OD, and 21 gives Unit B's, 2 for 2400 and 1 for OD.
  EXPECT_EQ(status(f, Unit::Switch, 4), "7");
  EXPECT_EQ(status(f, Unit::Switch, 5), "42");
  EXPECT_STREQ(comm_field(f.p, Unit::A, 0).value, "7");
  EXPECT_STREQ(comm_field(f.p, Unit::B, 0).value, "42");
  EXPECT_STREQ(comm_field(f.p, Unit::A, 1).value, "19200");
  EXPECT_STREQ(comm_field(f.p, Unit::A, 2).value, "OD");
  // Shorter baud texts are filled with blanks to five characters, the length of "19200".
  EXPECT_STREQ(comm_field(f.p, Unit::B, 1).value, "2400 ");
  EXPECT_STREQ(comm_field(f.p, Unit::B, 2).value, "OD");

  // The address in use again: only marked shown.
  status_field(f.p, Unit::Switch, 4).shown = 0;
  // Six digits end after the two addresses. C8 is 200, a new address for Unit B, so this record
  // has to come twice as well.
  reply(f, 2, Unit::Switch, ">1/PACOS_0F07C8\r]");
  reply(f, 2, Unit::Switch, ">1/PACOS_0F07C8\r]");
  EXPECT_EQ(status_field(f.p, Unit::Switch, 4).shown, 1);
  EXPECT_STREQ(comm_field(f.p, Unit::A, 0).value, "7");
  EXPECT_EQ(status(f, Unit::Switch, 5), "200");
  EXPECT_STREQ(comm_field(f.p, Unit::B, 0).value, "200");
  // A six-character value and codes outside the tables leave the port texts.
  EXPECT_STREQ(comm_field(f.p, Unit::A, 1).value, "19200");
  // In 73 both digits lie outside the tables, so Unit A keeps its texts. In 52, 5 is 300 and 2 is
  // NO.
  reply(f, 2, Unit::Switch, ">1/PACOS_0F07C87352\r]");
  EXPECT_STREQ(comm_field(f.p, Unit::A, 1).value, "19200");
  EXPECT_STREQ(comm_field(f.p, Unit::A, 2).value, "OD");
  EXPECT_STREQ(comm_field(f.p, Unit::B, 1).value, "300  ");
  EXPECT_STREQ(comm_field(f.p, Unit::B, 2).value, "NO");
}

// The switch unit's record of Unit A's address, record after record: what the comm/util
// address (which every frame to Unit A is built from) and "ASA = " hold after each.
TEST_F(Decoders, SwitchOperatingTakesANewAddressOnlyWhenTwoRecordsInARowAgree) {
  // In 03, 02, 03 the middle record confirms the address in use and drops the waiting 03, so the
  // last one counts as a first again. In 05, 04, 05 the 04 takes the place of the waiting 05.
  struct Case {
    const char* name;
    std::vector<const char*> pairs;  // Unit A's address pair in each record
    const char* address;
  } cases[] = {
      {"one garbled record, then the right one", {"03", "02"}, "2"},
      {"a real change in two records", {"05", "05"}, "5"},
      {"two different garbles", {"03", "07"}, "2"},
      {"garbled, right, garbled the same way", {"03", "02", "03"}, "2"},
      {"a third record after the change", {"05", "05", "05"}, "5"},
      {"the first of a change, then a garble", {"05", "04", "05"}, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A change still waiting from one row would count as the first record of the next, so the
    // fixture is not shared.
    LinkFixture g{true};
    set_field_text(comm_field(g.p, Unit::A, 0), "2");
    set_field_text(status_field(g.p, Unit::Switch, 4), "2");
    set_field_text(comm_field(g.p, Unit::B, 0), "3");
    // The second pair is Unit B's present address, 3, so Unit B has nothing to change in any row.
    for (const char* pair : c.pairs) reply(g, 2, Unit::Switch, std::string(">1/PACOS_0F") + pair + "036121\r]");
    EXPECT_STREQ(comm_field(g.p, Unit::A, 0).value, c.address);
    EXPECT_EQ(status(g, Unit::Switch, 4), c.address);
    EXPECT_STREQ(comm_field(g.p, Unit::B, 0).value, "3");
  }
}

// Unit A's own address reply names the address in use: a change that one record reported
// is forgotten, so the next such record counts as the first again.
TEST_F(Decoders, AddressReplyOfTheUnitCancelsAWaitingChange) {
  set_field_text(comm_field(f.p, Unit::A, 0), "2");
  reply(f, 2, Unit::Switch, ">1/PACOS_0F0503\r]");
  // Names the address already in use. The field looks the same afterwards, but the waiting 5 is
  // gone.
  reply(f, 35, Unit::A, ">2/AS_2\r]");
  reply(f, 2, Unit::Switch, ">1/PACOS_0F0503\r]");
  EXPECT_STREQ(comm_field(f.p, Unit::A, 0).value, "2");
  // The record before this one now counts as the first, so this one confirms it and 5 is taken.
  reply(f, 2, Unit::Switch, ">1/PACOS_0F0503\r]");
  EXPECT_STREQ(comm_field(f.p, Unit::A, 0).value, "5");
}

// In 0F0 the selections are complete but the address has one digit of its two, so the selections
// are taken and the address stays. An error value changes neither.
TEST_F(Decoders, SwitchOperatingShortOrErrorValueChangesOnlyWhatIsThere) {
  const std::string before = status(f, Unit::Switch, 4);
  decode(f, 2, Unit::Switch, ">1/PACOS_0F0\r]");
  EXPECT_EQ(status(f, Unit::Switch, 0), "A");
  EXPECT_EQ(status(f, Unit::Switch, 4), before);
  decode(f, 2, Unit::Switch, ">1/PACOS_?2\r]");
  EXPECT_EQ(status(f, Unit::Switch, 0), "A");
  EXPECT_EQ(f.p.link.key_lock, 0);
}

// The identification sets snapshot_pending, and the operating record after it clears the flag and
// loads the selected field's new text into the edit buffer. The selected field is the one that 0F
// sets to A.
TEST_F(Decoders, SnapshotAfterIdentificationReloadsTheEditCopy) {
  f.p.screens.sel_unit = Unit::Switch;
  f.p.screens.sel_entry = 0;
  reply(f, 1, Unit::Switch, kSwitchId);
  reply(f, 2, Unit::Switch, ">1/PACOS_0F0203\r]");
  EXPECT_EQ(f.p.link.snapshot_pending, 0);
  EXPECT_STREQ(f.p.commands.edit_buffer, "A");
}

TEST_F(Decoders, SwitchMonitorVoltages) {
  struct Case {
    const char* value;
    const char* v[4];
  } cases[] = {
      {"AEAE7E96", {"12.0", "12.0", "4.9", "31.9"}},
      {"00000000", {"0.0", "0.0", "0.0", "0.0"}},
      {"FFFFFFFF", {"17.5", "17.5", "9.9", "54.3"}},
  };
  for (const Case& c : cases) {
    reply(f, 3, Unit::Switch, std::string(">1/PACMS_") + c.value + "\r]");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(status(f, Unit::Switch, 6 + i), c.v[i]) << c.value << " " << i;
  }
  // The last row's value is still on the screen. The "V" is drawn after the field and is not part
  // of its stored text.
  EXPECT_EQ(screen_text(f, 17, 10, 6), "17.5 V");
}

TEST_F(Decoders, TransceiverIdentification) {
  decode(f, 5, Unit::A, ">2/ET_TRX-4400 SW_2.0\r]");
  EXPECT_STREQ(f.p.screens.unit_id_text[Unit::A], "TRX-4400 SW_2.0");
  EXPECT_EQ(screen_text(f, 2, 37, 17), "TRX-4400 SW_2.0  ");
  EXPECT_EQ(f.p.link.no_comm[Unit::A], 0);
  EXPECT_EQ(f.p.link.snapshot_pending, 1);
  // Cleared by hand after Unit A's reply raised it, so the 0 expected below shows that Unit B's
  // reply did not raise it again.
  f.p.link.snapshot_pending = 0;
  decode(f, 9, Unit::B, ">3/ET_TRX-4400 SW_1.6 EXTENDED BUILD\r]");
  // Cut after 17 characters, which leaves the "E" of the next word.
  EXPECT_STREQ(f.p.screens.unit_id_text[Unit::B], "TRX-4400 SW_1.6 E");
  EXPECT_EQ(f.p.link.no_comm[Unit::B], 0);
  EXPECT_EQ(f.p.link.snapshot_pending, 0);
  // Thirteen characters or an error reply: ignored.
  decode(f, 9, Unit::B, ">3/ET_TRX-44]");
  decode(f, 9, Unit::B, ">3/ET_?5 NOT HERE AT ALL\r]");
  EXPECT_STREQ(f.p.screens.unit_id_text[Unit::B], "TRX-4400 SW_1.6 E");
}

// The first identification after "No Communication" is taken for its form alone; a different
// one only when the reply after it agrees, so that one garbled reply changes no header.
TEST_F(Decoders, ADifferentIdentificationIsTakenWhenTwoRepliesInARowAgree) {
  // The first 2.9 waits and the 2.0 after it cancels the wait. The second 2.9 waits again, the
  // first 2.6 takes its place, and the second 2.6 confirms it.
  struct Step {
    const char* reply;  // Unit A's identification reply, or "" for a time-out of Unit A
    const char* shown;
  } steps[] = {
      {">2/ET_TRX-4400 SW_2.0 B\r]", "TRX-4400 SW_2.0 B"},
      {">2/ET_TRX-4400 SW_2.9 B\r]", "TRX-4400 SW_2.0 B"},
      {">2/ET_TRX-4400 SW_2.0 B\r]", "TRX-4400 SW_2.0 B"},
      {">2/ET_TRX-4400 SW_2.9 B\r]", "TRX-4400 SW_2.0 B"},
      {">2/ET_TRX-4400 SW_2.6 B\r]", "TRX-4400 SW_2.0 B"},
      {">2/ET_TRX-4400 SW_2.6 B\r]", "TRX-4400 SW_2.6 B"},
      {"", "No Communication "},
      {">2/ET_TRX-4400 SW_1.6\r]", "TRX-4400 SW_1.6"},
  };
  for (const Step& s : steps) {
    if (*s.reply == '\0') {
      // Acts out a time-out in two parts, the remembered identification and the header text. After
      // both, SW_1.6 is taken at once although another version was shown before.
      forget_identification(f.p, Unit::A);
      std::strcpy(f.p.screens.unit_id_text[Unit::A], "No Communication ");
    } else {
      reply(f, 5, Unit::A, s.reply);
    }
    EXPECT_STREQ(f.p.screens.unit_id_text[Unit::A], s.shown) << s.reply;
    // An identification is unconfirmed when the reply's text is not the one on the header. A
    // time-out step leaves nothing waiting, so it is excluded.
    EXPECT_EQ(identification_unconfirmed(f.p, Unit::A), std::string(s.reply).find(s.shown) == std::string::npos && *s.reply != '\0') << s.reply;
  }
}

// The switch unit's reply carries three identifications; each is weighed on its own.
TEST_F(Decoders, SwitchIdentificationWeighsEachUnitOnItsOwn) {
  reply(f, 1, Unit::Switch, kSwitchId);
  reply(f, 1, Unit::Switch, ">1/ET_\r- SWU-880 SW_1.5\rA = TRX-4400 SW_2.0\rB = TRX-4400 SW_2.1\r]");
  EXPECT_STREQ(f.p.screens.unit_id_text[Unit::Switch], "SWU-880 SW_1.4");
  EXPECT_STREQ(f.p.screens.unit_id_text[Unit::A], "TRX-4400 SW_2.0");
  EXPECT_STREQ(f.p.screens.unit_id_text[Unit::B], "TRX-4400 SW_2.0");
  EXPECT_TRUE(identification_unconfirmed(f.p, Unit::Switch));
  EXPECT_FALSE(identification_unconfirmed(f.p, Unit::A));
  EXPECT_TRUE(identification_unconfirmed(f.p, Unit::B));
  // Unit B's own reply agrees with what the switch unit reported for it, and the two together
  // count as two in a row. The switch unit's waiting SW_1.5 is not helped by it.
  reply(f, 9, Unit::B, ">3/ET_TRX-4400 SW_2.1\r]");
  EXPECT_STREQ(f.p.screens.unit_id_text[Unit::B], "TRX-4400 SW_2.1");
  EXPECT_STREQ(f.p.screens.unit_id_text[Unit::Switch], "SWU-880 SW_1.4");
}

// 181F is 6175 and 0F6E is 3950, the two frequencies. 7D is 125, shown as 12.5, and 19 is 25,
// which the half-decibel rule turns into 3.0. In the last pair 4 means RF ON and 2 means SEL 1.
TEST_F(Decoders, TransceiverOperatingExample) {
  // Must come first, because the version sets the size of a frequency step. Without SW_2.0 the
  // count 6175 would be multiplied by 2.5 and shown as 15437.5.
  reply(f, 5, Unit::A, ">2/ET_TRX-4400 SW_2.0\r]");
  reply(f, 6, Unit::A, ">2/PACOS_181F0F6E7D1942\r]");
  EXPECT_EQ(status(f, Unit::A, 0), "6175.0");
  EXPECT_EQ(status(f, Unit::A, 3), "3950.0");
  EXPECT_EQ(status(f, Unit::A, 2), "12.5");
  EXPECT_EQ(status(f, Unit::A, 4), "3.0");
  EXPECT_EQ(status(f, Unit::A, 1), "ON");
  EXPECT_EQ(status(f, Unit::A, 5), "1");
  EXPECT_EQ(screen_text(f, 7, 35, 6), "6175.0");
  EXPECT_EQ(status(f, Unit::B, 0), "XXXXX.X");  // Unit B untouched
}

// The count 0064 is 100, which gives 100.0 in steps of 1 and 250.0 in steps of 2.5. A version 2 in
// either unit's identification chooses the small step for Unit B, and SW_12.0 does not pass for a
// version 2.
TEST_F(Decoders, FrequencyStepFollowsEitherIdentification) {
  struct Case {
    const char* id_a;
    const char* id_b;
    const char* shown;
  } cases[] = {
      {"TRX-4400 SW_2.0", "No Communication ", "100.0"},
      {"No Communication ", "TRX-4400 SW_2.0", "100.0"},
      {"TRX-4400 SW_1.6", "TRX-4400 SW_1.6", "250.0"},
      {"No Communication ", "No Communication ", "250.0"},
      // the version is read from the whole identification, past the header's 17 characters
      {"TRX-4400 REV B SW_2.0", "", "100.0"},
      {"TRX-4400 SW_2.01 B", "", "100.0"},
      {"TRX-4400 SW_12.0", "TRX-4400", "250.0"},
  };
  for (const Case& c : cases) {
    f.p.link.identification[Unit::A] = c.id_a;
    f.p.link.identification[Unit::B] = c.id_b;
    reply(f, 10, Unit::B, ">3/PACOS_00640064FFFF88\r]");
    EXPECT_EQ(status(f, Unit::B, 0), c.shown) << c.id_a << " / " << c.id_b;
    EXPECT_EQ(status(f, Unit::B, 3), c.shown);
  }
}

// No identification is known here, so the count 0001 is 2.5. FFFF as a frequency and FF as an
// attenuation mean N/A. In the last pair the first digit gives RF, with 1 OFF, 3 WRM and 6 ON, and
// the second gives SEL, with 2, 4 and 8 for 1, 2 and 3 and 0 for NONE.
TEST_F(Decoders, TransceiverOperatingDigitsAndNotAvailable) {
  struct Case {
    const char* value;
    const char* ucf;
    const char* uca;
    const char* dca;
    const char* rf;
    const char* sel;
  } cases[] = {
      {"FFFF0000FFFFC8", "N/A    ", "N/A", "N/A", "N/A", "3"},
      {"0000000000006000", "0.0", "0.0", "0.0", "ON", "NONE"},
      {"0001000001FE34", "2.5", "0.1", "31.0", "WRM", "2"},
      // a blank digit is below '0' in the equipment's rule: a small number
      {"000100000102 1", "2.5", "0.1", "0.5", "OFF", "NONE"},
      {"00010000010210", "2.5", "0.1", "0.5", "OFF", "NONE"},
  };
  for (const Case& c : cases) {
    decode(f, 6, Unit::A, std::string(">2/PACOS_") + c.value + "\r]");
    EXPECT_EQ(status(f, Unit::A, 0), c.ucf) << c.value;
    EXPECT_EQ(status(f, Unit::A, 2), c.uca) << c.value;
    EXPECT_EQ(status(f, Unit::A, 4), c.dca) << c.value;
    EXPECT_EQ(status(f, Unit::A, 1), c.rf) << c.value;
    EXPECT_EQ(status(f, Unit::A, 5), c.sel) << c.value;
  }
  // N/A and back: the whole text is compared.
  decode(f, 6, Unit::A, ">2/PACOS_FFFF0000FFFFC8\r]");
  decode(f, 6, Unit::A, ">2/PACOS_0001000001FE68\r]");
  EXPECT_EQ(status(f, Unit::A, 0), "2.5");
  EXPECT_EQ(status(f, Unit::A, 1), "ON");
  EXPECT_EQ(status(f, Unit::A, 5), "3");
  decode(f, 6, Unit::A, ">2/PACOS_0001000001FE98\r]");
  EXPECT_EQ(status(f, Unit::A, 1), "N/A");
}

// Four digits are enough for the first frequency. The fields whose digits are absent keep their
// starting X texts instead of being read from past the end.
TEST_F(Decoders, ShortOperatingValueLeavesTheRest) {
  decode(f, 6, Unit::A, ">2/PACOS_0064\r]");
  EXPECT_EQ(status(f, Unit::A, 0), "250.0");
  EXPECT_EQ(status(f, Unit::A, 3), "XXXXX.X");
  EXPECT_EQ(status(f, Unit::A, 5), "XXXX");
}

// Results are tenths in multiples of 5. A count of 1 is still 0 and 2 is already 0.5, negative
// counts give 0, and 254 gives 31.0. It is the highest count that reaches this rule from a record,
// since 255 is N/A there.
TEST(Dca, HalfDecibelSteps) {
  struct Case {
    int n;
    int tenths;
  } cases[] = {{0, 0},    {1, 0},     {2, 5},     {8, 10},    {25, 30},  {50, 60},
               {100, 125}, {128, 160}, {200, 250}, {254, 310}, {-3, 0}};
  for (const Case& c : cases) EXPECT_EQ(dca_tenths(c.n), c.tenths) << c.n;
}

// The first three values are the byte minus 50, so 00, 32 and 7E give -50, 0 and 76. In the other
// five, FE is 12.1 or 24.3 depending on the position. FF means N/A, but FE is still a value: 254 -
// 50 = 204.
TEST_F(Decoders, TransceiverMonitorValues) {
  struct Case {
    const char* value;
    const char* v[8];
  } cases[] = {
      {"00327EFEFEFEFEFE", {"-50", "0", "76", "12.1", "12.1", "24.3", "24.3", "12.1"}},
      {"FEFFFFFFFFFFFFFF", {"204", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A"}},
      {"3C3C3C1A1A1A1A1A", {"10", "10", "10", "1.2", "1.2", "2.4", "2.4", "1.2"}},
  };
  for (const Case& c : cases) {
    reply(f, 11, Unit::B, std::string(">3/PACMS_") + c.value + "\r]");
    for (int i = 0; i < 8; ++i) EXPECT_EQ(status(f, Unit::B, 6 + i), c.v[i]) << c.value << " " << i;
  }
  // The last row's first value, 3C, is 60 - 50 = 10. The "C" is drawn beside the field and is not
  // in its text.
  EXPECT_EQ(screen_text(f, 17, 61, 4), "10 C");
}

// The reply carries address 1, which belongs to the switch unit in the tests above. The unit
// recorded for the command decides where the values go, so Unit A gets them and Unit B keeps its
// starting text.
TEST(DecodersSingle, ValuesGoToUnitA) {
  LinkFixture f(false);
  reply(f, 7, Unit::A, ">1/PACMS_3C3C3C1A1A1A1A1A\r]");
  EXPECT_EQ(status(f, Unit::A, 6), "10");
  EXPECT_EQ(status(f, Unit::B, 6), "+XX");
}

}  // namespace
}  // namespace zeltra
