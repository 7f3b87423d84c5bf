// The comm/util decoders: reply in, field text, shown flag, the address mirror and
// unit_locked out; and the redraw of the unit's column that the dispatcher does after them.
#include <gtest/gtest.h>

#include <string>

#include "decode_helpers.h"
#include "link/decoders.h"

namespace zeltra {
namespace {

using test::LinkFixture;
using test::decode;
using test::reply;
using test::screen_text;

std::string comm(LinkFixture& f, Unit unit, int entry) { return comm_field(f.p, unit, entry).value; }

struct OneValue {
  const char* name;
  int code;
  Unit unit;
  const char* reply;
  int entry;
  const char* text;  // the field's text afterwards
};

// One case on a fresh comm/util page, the reply handed over by `hand` (through the form
// check or past it): the field's text, the keyboard free, no other entry of the column moved.
void expect_case(const OneValue& c, void (*hand)(LinkFixture&, int, Unit, std::string_view)) {
  LinkFixture f;
  f.p.screens.current_screen = Screen::CommUtil;
  hand(f, c.code, c.unit, c.reply);
  EXPECT_EQ(comm(f, c.unit, c.entry), c.text) << c.name;
  EXPECT_EQ(f.p.link.key_lock, 0) << c.name;
  LinkFixture fresh;
  for (int e = 0; e < kCommEntries; ++e) {
    if (e == c.entry) continue;
    EXPECT_EQ(comm(f, c.unit, e), comm(fresh, c.unit, e)) << c.name << " entry " << e;
  }
}

TEST(CommDecoders, EachReplySetsItsFieldCutToCapacity) {
  const OneValue cases[] = {
      {"switch address", 31, Unit::Switch, ">1/ASR_1\r]", 0, "1"},
      {"Unit A address", 35, Unit::A, ">2/AS_2\r]", 0, "2"},
      {"Unit B address", 41, Unit::B, ">3/AS_255\r]", 0, "255"},
      {"address longer than its field", 35, Unit::A, ">2/AS_1234\r]", 0, "123"},
      {"switch baud rate", 32, Unit::Switch, ">1/BR_9600\r]", 1, "9600"},
      {"Unit A baud rate", 36, Unit::A, ">2/BR_19200\r]", 1, "19200"},
      {"Unit B parity", 43, Unit::B, ">3/PS_OD\r]", 2, "OD"},
      {"switch lock", 34, Unit::Switch, ">1/LM_LK\r]", 4, "LK"},
      {"RFJ", 39, Unit::A, ">2/RFJ_17\r]", 5, "17"},
      {"RSW DEP is padded to the field", 80, Unit::A, ">2/RSW_DEP\r]", 6, "DEP  "},
      {"RSW INDEP", 81, Unit::B, ">3/RSW_INDEP\r]", 6, "INDEP"},
      {"RSW longer than its field after the blanks", 80, Unit::A, ">2/RSW_DEPEND\r]", 6, "DEPEN"},
      {"LFE", 40, Unit::A, ">2/LFE_ON\r]", 7, "ON"},
      {"LPE", 71, Unit::B, ">3/LPE_OFF\r]", 8, "OFF"},
      {"XFE", 60, Unit::A, ">2/XFE_ON\r]", 10, "ON"},
      {"value without its CR runs to the end", 45, Unit::B, ">3/RFJ_9", 5, "9"},
      // error replies leave the field
      {"baud error", 36, Unit::A, ">2/BR_?1 UNKNOWN COMMAND\r]", 1, "XXXX "},
      {"RFJ error", 39, Unit::A, ">2/RFJ_?2\r]", 5, "XXX"},
      {"XFE unavailable is still an error", 60, Unit::A, ">2/XFE_?5\r]", 10, "XXX"},
      {"lock error", 38, Unit::A, ">2/LM_?1 UNKNOWN COMMAND\r]", 4, "XX"},
      // RSW, LFE, LPE: code 5 means the unit has no such setting
      {"RSW unavailable", 80, Unit::A, ">2/RSW_?5\r]", 6, "N/A"},
      {"LFE unavailable", 46, Unit::B, ">3/LFE_?5\r]", 7, "N/A"},
      {"LPE unavailable", 70, Unit::A, ">2/LPE_?5\r]", 8, "N/A"},
      {"other error codes leave the field", 80, Unit::A, ">2/RSW_?1 UNKNOWN COMMAND\r]", 6, "XXX  "},
      {"a 5 in the echoed address is no code 5", 70, Unit::A, ">5/LPE_?1 UNKNOWN COMMAND\r]", 8, "XXX"},
      {"nor one in the echoed address 15", 40, Unit::A, ">15/LFE_?2\r]", 7, "XXX"},
  };
  for (const OneValue& c : cases) expect_case(c, decode);
}

TEST(CommDecoders, FieldUpdateRuleMarksAChangeAndAnEqualText) {
  LinkFixture f;
  // Off the comm/util page the lock is not redrawn, so shown is what the rule left.
  f.p.screens.current_screen = Screen::Status;
  reply(f, 38, Unit::A, ">2/LM_EN\r]");
  EXPECT_EQ(comm_field(f.p, Unit::A, 4).shown, 0);
  reply(f, 38, Unit::A, ">2/LM_EN\r]");
  EXPECT_EQ(comm_field(f.p, Unit::A, 4).shown, 1);
  // An overlong value that is cut to the stored text is no change either.
  decode(f, 38, Unit::A, ">2/LM_ENABLED\r]");
  EXPECT_EQ(comm(f, Unit::A, 4), "EN");
  EXPECT_EQ(comm_field(f.p, Unit::A, 4).shown, 1);
}

// The decoder's rule, past the form check (which takes only "EN" and "LK").
TEST(CommDecoders, LockTextKeepsUnitLocked) {
  LinkFixture f;
  struct Step {
    int code;
    Unit unit;
    const char* reply;
    uint8_t locked[3];
    uint8_t shown;
  } steps[] = {
      {38, Unit::A, ">2/LM_LK\r]", {0, 1, 0}, 0},
      {38, Unit::A, ">2/LM_LK\r]", {0, 1, 0}, 1},   // repeated: flag and field untouched
      {34, Unit::Switch, ">1/LM_LK\r]", {1, 1, 0}, 0},
      {38, Unit::A, ">2/LM_EN\r]", {1, 0, 0}, 0},
      {44, Unit::B, ">3/LM_L\r]", {1, 0, 1}, 0},    // any text holding an L
      {44, Unit::B, ">3/LM_?1 UNKNOWN COMMAND\r]", {1, 0, 1}, 1},
      {34, Unit::Switch, ">1/LM_EN\r]", {0, 0, 1}, 0},
  };
  for (const Step& s : steps) {
    decode(f, s.code, s.unit, s.reply);
    for (Unit u : kUnits) EXPECT_EQ(f.p.link.unit_locked[u], s.locked[unit_index(u)]) << s.reply << " " << u;
    EXPECT_EQ(comm_field(f.p, s.unit, 4).shown, s.shown) << s.reply;
    comm_field(f.p, s.unit, 4).shown = 1;  // as a redraw leaves it
  }
}

TEST(CommDecoders, RepliesOutOfTheirFormChangeNothing) {
  const OneValue cases[] = {
      {"garbled baud rate", 36, Unit::A, ">2/BR_96#0\r]", 1, "XXXX "},
      {"address of no unit", 35, Unit::A, ">2/AS_0\r]", 0, "XX "},
      {"address with a leading zero", 41, Unit::B, ">3/AS_03\r]", 0, "XXX"},
      {"lock word cut short", 38, Unit::A, ">2/LM_L\r]", 4, "XX"},
      {"RFJ past a byte", 39, Unit::A, ">2/RFJ_256\r]", 5, "XXX"},
      {"XFE garbled", 61, Unit::B, ">3/XFE_0N\r]", 10, "XXX"},
      {"the echo of another command", 37, Unit::A, ">2/BR_OD\r]", 2, "XX"},
      {"RSW without its CR", 80, Unit::A, ">2/RSW_DEP]", 6, "XXX  "},
  };
  for (const OneValue& c : cases) expect_case(c, reply);
  // An unavailable setting is an error reply, which the form lets through.
  LinkFixture f;
  f.p.screens.current_screen = Screen::CommUtil;
  reply(f, 81, Unit::B, ">3/RSW_?5\r]");
  EXPECT_EQ(comm(f, Unit::B, 6), "N/A");
}

TEST(CommDecoders, TransceiverAddressIsMirroredToTheSwitchUnitOnAChange) {
  LinkFixture f;
  f.p.screens.current_screen = Screen::CommUtil;
  FieldDesc& asa = status_field(f.p, Unit::Switch, 4);
  FieldDesc& asb = status_field(f.p, Unit::Switch, 5);
  asa.shown = 1;
  reply(f, 35, Unit::A, ">2/AS_12\r]");
  EXPECT_STREQ(asa.value, "12");
  EXPECT_EQ(asa.shown, 1);  // the status page draws it when it is built next
  EXPECT_STREQ(asb.value, "XXX");

  // The same address again changes nothing, not even a mirror that moved meanwhile.
  set_field_text(asa, "7");
  reply(f, 35, Unit::A, ">2/AS_12\r]");
  EXPECT_STREQ(asa.value, "7");

  reply(f, 41, Unit::B, ">3/AS_3\r]");
  EXPECT_STREQ(asb.value, "3");
  // The switch unit's own address mirrors nowhere.
  reply(f, 31, Unit::Switch, ">1/ASR_9\r]");
  EXPECT_STREQ(asa.value, "7");
  EXPECT_STREQ(asb.value, "3");
  // An error reply neither.
  reply(f, 35, Unit::A, ">2/AS_?1 UNKNOWN COMMAND\r]");
  EXPECT_STREQ(asa.value, "7");
  EXPECT_EQ(comm(f, Unit::A, 0), "12");
  // Nor a reply naming another address than the one the poll went to (a digit changed on
  // the line).
  reply(f, 35, Unit::A, ">2/AS_13\r]");
  EXPECT_EQ(comm(f, Unit::A, 0), "12");
  EXPECT_STREQ(asa.value, "7");
  reply(f, 31, Unit::Switch, ">1/ASR_19\r]");
  EXPECT_EQ(comm(f, Unit::Switch, 0), "9");
}

TEST(CommDecoders, DecodedReplyRedrawsItsUnitColumnOnTheCommPage) {
  LinkFixture f(true);
  f.p.screens.current_screen = Screen::CommUtil;
  for (auto& silent : f.p.link.no_comm) silent = 0;  // answering units: normal colours
  for (auto& field : f.p.screens.comm_fields) field.shown = 1;
  f.platform.console().set_text_position(10, 20);

  constexpr int kSelect = kStandardColours.select_colour;
  constexpr int kDim = kStandardColours.dim_colour;
  struct Cell {
    int code;
    Unit unit;
    const char* reply;
    int row;
    int col;
    const char* drawn;  // five cells: the blanks then the value
    int colour;
  } cells[] = {
      {31, Unit::Switch, ">1/ASR_1\r]", 6, 18, "1    ", kSelect},
      {32, Unit::Switch, ">1/BR_4800\r]", 7, 18, "4800 ", kSelect},
      {34, Unit::Switch, ">1/LM_LK\r]", 15, 17, "LK   ", kSelect},
      {35, Unit::A, ">2/AS_2\r]", 6, 44, "2    ", kSelect},
      {80, Unit::A, ">2/RSW_?5\r]", 18, 43, "N/A  ", kDim},
      {60, Unit::A, ">2/XFE_OFF\r]", 23, 43, "OFF  ", kSelect},
      {42, Unit::B, ">3/BR_300\r]", 7, 71, "300  ", kSelect},
      {44, Unit::B, ">3/LM_EN\r]", 15, 70, "EN   ", kSelect},
      {46, Unit::B, ">3/LFE_?5\r]", 19, 70, "N/A  ", kDim},
  };
  for (const Cell& c : cells) {
    reply(f, c.code, c.unit, c.reply);
    EXPECT_EQ(screen_text(f, c.row, c.col, 5), c.drawn) << c.reply;
    EXPECT_EQ(f.platform.console().cell(c.row, c.col).colour, c.colour) << c.reply;
    EXPECT_EQ(comm_field(f.p, c.unit, 0).shown, 1) << c.reply;
  }
  // The operator's cursor stays where it was.
  EXPECT_EQ(f.platform.console().get_text_position().row, 10);
  EXPECT_EQ(f.platform.console().get_text_position().col, 20);
}

TEST(CommDecoders, LockPolledFromTheStatusPageIsNotDrawnThere) {
  LinkFixture f(true);
  f.p.screens.current_screen = Screen::Status;
  reply(f, 38, Unit::A, ">2/LM_LK\r]");
  EXPECT_EQ(comm(f, Unit::A, 4), "LK");
  EXPECT_EQ(f.p.link.unit_locked[Unit::A], 1);
  EXPECT_EQ(comm_field(f.p, Unit::A, 4).shown, 0);  // drawn when the comm/util page is built
  EXPECT_FALSE(f.platform.console().cell(15, 43).text);
}

}  // namespace
}  // namespace zeltra
