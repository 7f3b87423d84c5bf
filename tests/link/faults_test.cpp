#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "decode_helpers.h"
#include "link/decoders.h"
#include "link/frames.h"
#include "screens/alarm_line.h"

namespace zeltra {
namespace {

using test::LinkFixture;
using test::decode;
using test::reply;
using test::status;

std::string all_clear(int n) { return std::string(static_cast<std::size_t>(n), '\x08'); }

std::string file_text(const char* name) {
  std::ifstream in(name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Faults, SwitchFaultLoggedOnceThenOkStarThenOk) {
  LinkFixture f;
  const std::string fault = ">1/PACFS_A\x08\x08\x08\r]";
  decode(f, 4, Unit::Switch, fault);
  // One reply only makes the fault wait for the next.
  EXPECT_EQ(status(f, Unit::Switch, 10), "XXX");
  EXPECT_TRUE(f.p.screens.fault_log.records.empty());
  f.platform.run_to(2'000'000);  // 10:00:02
  decode(f, 4, Unit::Switch, fault);
  EXPECT_EQ(status(f, Unit::Switch, 10), "FLT");
  EXPECT_EQ(status(f, Unit::Switch, 11), "OK ");
  EXPECT_EQ(status(f, Unit::Switch, 12), "OK ");
  EXPECT_EQ(status_field(f.p, Unit::Switch, 10).fault_latched, 1);
  ASSERT_EQ(f.p.screens.fault_log.records.size(), 1u);
  const FaultRecord& r = f.p.screens.fault_log.records.front();
  EXPECT_STREQ(r.equipment, "SWU");
  EXPECT_STREQ(r.fault_text, "XVA:  Input Power Unit A");
  EXPECT_STREQ(r.date, "12/23/26");
  EXPECT_STREQ(r.time, "10:00:00");
  EXPECT_EQ(file_text("zeltra.flt"), "12/23/26\t10:00:00\tSWU\tXVA:  Input Power Unit A\n");
  // Redrawn in the alarm colour.
  EXPECT_EQ(f.platform.console().cell(7, 23).ch, 'F');

  decode(f, 4, Unit::Switch, fault);
  EXPECT_EQ(f.p.screens.fault_log.records.size(), 1u);
  EXPECT_EQ(status_field(f.p, Unit::Switch, 10).shown, 1);

  // Gone: likewise taken from the second reply.
  decode(f, 4, Unit::Switch, ">1/PACFS_" + all_clear(4) + "\r]");
  EXPECT_EQ(status(f, Unit::Switch, 10), "FLT");
  decode(f, 4, Unit::Switch, ">1/PACFS_" + all_clear(4) + "\r]");
  EXPECT_EQ(status(f, Unit::Switch, 10), "OK*");
  decode(f, 4, Unit::Switch, ">1/PACFS_" + all_clear(4) + "\r]");
  EXPECT_EQ(status(f, Unit::Switch, 10), "OK*");
  clear_fault_marks(f.p);
  decode(f, 4, Unit::Switch, ">1/PACFS_" + all_clear(4) + "\r]");
  EXPECT_EQ(status(f, Unit::Switch, 10), "OK ");

  // Back to the fault: a new record.
  decode(f, 4, Unit::Switch, fault);
  decode(f, 4, Unit::Switch, fault);
  EXPECT_EQ(f.p.screens.fault_log.records.size(), 2u);
}

TEST(Faults, NotAvailableBitWinsOverTheFaultBit) {
  LinkFixture f;
  // Character 1: N/A bit 64 and fault bit 4 (HPA), plus bit 8.
  decode(f, 8, Unit::A, std::string(">2/PACFS_\x08") + char(64 | 8 | 4) + "\x08\x08\x08\r]");
  EXPECT_EQ(status(f, Unit::A, 19), "N/A");
  EXPECT_TRUE(f.p.screens.fault_log.records.empty());
  // A clear report keeps N/A; only a fault replaces it.
  decode(f, 8, Unit::A, ">2/PACFS_" + all_clear(5) + "\r]");
  EXPECT_EQ(status(f, Unit::A, 19), "N/A");
  for (int i = 0; i < 2; ++i) decode(f, 8, Unit::A, std::string(">2/PACFS_\x08") + char(8 | 4) + "\x08\x08\x08\r]");
  EXPECT_EQ(status(f, Unit::A, 19), "FLT");
  EXPECT_EQ(f.p.screens.fault_log.records.size(), 1u);
}

TEST(Faults, EveryTransceiverRowOfUnitB) {
  struct Row {
    int entry;
    int position;
    int na_bit;
    int fault_bit;
    const char* text;
  } rows[] = {
      {14, 0, 0, 1, "RST:  Unit experienced a Restart"},
      {15, 0, 32, 2, " UL:  Uplink Fault"},
      {16, 0, 64, 4, " DL:  Downlink Fault"},
      {17, 1, 0, 1, "PS5:  Internal +5 volt power"},
      {18, 1, 0, 2, "P12:  Internal +12 volt power"},
      {19, 1, 64, 4, "HPA:  High Power Amplifier fault"},
      {20, 2, 16, 1, "LNA:  Low Noise Amplifier fault"},
      {21, 2, 32, 2, "ULD:  Up Conv. LO Lock Detect"},
      {22, 2, 64, 4, "USV:  UC LO Vt-S Tuning Monitor"},
      {23, 3, 16, 1, "UVV:  UC LO Vt-V Tuning Monitor"},
      {24, 3, 32, 2, "DLD:  Dn Conv. LO Lock Detect"},
      {25, 3, 64, 4, "DCV:  DC LO Vt-C Tuning Monitor"},
      {26, 4, 16, 1, "DVV:  DC LO Vt-V Tuning Monitor"},
      {27, 4, 0, 2, "ILD:  IF LO Lock Detect"},
      {28, 4, 0, 4, "ITM:  IF LO Tuning Monitor"},
  };
  for (const Row& row : rows) {
    LinkFixture f;
    std::string value = all_clear(5);
    value[static_cast<std::size_t>(row.position)] = static_cast<char>(8 | row.fault_bit);
    for (int i = 0; i < 2; ++i) reply(f, 12, Unit::B, ">3/PACFS_" + value + "\r]");
    for (int e = kUnitFaultEntries.first; e <= kUnitFaultEntries.last; ++e)
      EXPECT_EQ(status(f, Unit::B, e), e == row.entry ? "FLT" : "OK ") << row.text << " entry " << e;
    EXPECT_EQ(status(f, Unit::A, row.entry), "XXX");
    ASSERT_EQ(f.p.screens.fault_log.records.size(), 1u) << row.text;
    EXPECT_STREQ(f.p.screens.fault_log.records.front().equipment, "Unit B");
    EXPECT_STREQ(f.p.screens.fault_log.records.front().fault_text, row.text);
    if (row.na_bit) {
      value[static_cast<std::size_t>(row.position)] = static_cast<char>(8 | row.na_bit);
      for (int i = 0; i < 2; ++i) reply(f, 12, Unit::B, ">3/PACFS_" + value + "\r]");
      EXPECT_EQ(status(f, Unit::B, row.entry), "N/A") << row.text;
    }
  }
}

TEST(Faults, EverySwitchRow) {
  struct Row {
    int entry;
    int position;
    int fault_bit;
    const char* text;
  } rows[] = {
      {10, 0, 1, "XVA:  Input Power Unit A"},       {11, 0, 2, "XVB:  Input Power Unit B"},
      {12, 0, 4, "P05:  Internal +5 volt power"},   {13, 1, 1, "P32:  Internal +32 volt power"},
      {14, 1, 2, "ULA:  Uplink Fault on Unit A"},   {15, 1, 4, "ULB:  Uplink Fault on Unit B"},
      {16, 2, 1, "ULS:  Uplink Switch Ambiguity"},  {17, 2, 2, "DLA:  Downlink Fault on Unit A"},
      {18, 2, 4, "DLB:  Downlink Fault on Unit B"}, {19, 3, 1, "DLS:  Downlink Switch Ambiguity"},
  };
  for (const Row& row : rows) {
    LinkFixture f;
    std::string value = all_clear(4);
    value[static_cast<std::size_t>(row.position)] = static_cast<char>(8 | row.fault_bit);
    for (int i = 0; i < 2; ++i) reply(f, 4, Unit::Switch, ">1/PACFS_" + value + "\r]");
    for (int e = kSwitchFaultEntries.first; e <= kSwitchFaultEntries.last; ++e)
      EXPECT_EQ(status(f, Unit::Switch, e), e == row.entry ? "FLT" : "OK ") << row.text << " entry " << e;
    ASSERT_EQ(f.p.screens.fault_log.records.size(), 1u);
    EXPECT_STREQ(f.p.screens.fault_log.records.front().fault_text, row.text);
  }
}

// Switch replies one second apart from 10:00:00, by the first fault character: 'a' XVA's fault
// (bit 1), 'b' XVB's (bit 2), 'c' clear, 'd' XVA's and XVB's, 'e' XVA's and P05's (bit 4),
// 'f' all three; 'g' is a reply the line garbled out of its form, which is not read at all.
struct SwitchReplies {
  const char* name;
  const char* replies;
  const char* xva;                   // "XVA = " after them
  std::vector<std::string> records;  // time and fault text of each record
};

char first_character(char reply) {
  switch (reply) {
    case 'a': return '\x09';
    case 'b': return '\x0A';
    case 'd': return '\x0B';
    case 'e': return '\x0D';
    case 'f': return '\x0F';
    case 'g': return 'x';
    default: return '\x08';
  }
}

void check_switch_replies(const SwitchReplies& c) {
  SCOPED_TRACE(c.name);
  LinkFixture f;
  int second = 0;
  for (const char* r = c.replies; *r; ++r, ++second) {
    f.platform.run_to(second * int64_t{1'000'000});
    reply(f, 4, Unit::Switch, std::string(">1/PACFS_") + first_character(*r) + "\x08\x08\x08\r]");
  }
  EXPECT_EQ(status(f, Unit::Switch, 10), c.xva);
  std::vector<std::string> records;
  for (const FaultRecord& r : f.p.screens.fault_log.records)
    records.push_back(std::string(r.time) + " " + std::string(r.fault_text).substr(0, 3));
  EXPECT_EQ(records, c.records);
  // Only a fault taken stands on the alarm line.
  EXPECT_EQ(alarm_line_text(f.p).find("XVA") != std::string::npos, std::string(c.xva) == "FLT");
  // What the file holds is what the list holds.
  const std::string file = file_text("zeltra.flt");
  EXPECT_EQ(static_cast<std::size_t>(std::count(file.begin(), file.end(), '\n')), c.records.size());
}

// A reply answers the frame's unit only when it echoes the frame's address: one whose
// address digit the line changed is some other unit's, and its flags are not this one's.
TEST(Faults, AReplyEchoingAnotherAddressIsNotTheFramesUnits) {
  for (const char* echo : {">7/", ">1/"}) {
    SCOPED_TRACE(echo);
    LinkFixture f;
    for (int second = 0; second < 2; ++second) {
      f.platform.run_to(second * int64_t{1'000'000});
      begin_frame_to(f.p, "1");
      append_frame_text(f.p, "PACFS_\r");
      reply(f, 4, Unit::Switch, std::string(echo) + "PACFS_\x09\x08\x08\x08\r]");
    }
    const bool ours = std::string(echo) == ">1/";
    EXPECT_EQ(status(f, Unit::Switch, 10), ours ? "FLT" : "XXX");
    EXPECT_EQ(f.p.screens.fault_log.records.size(), ours ? 1u : 0u);
  }
}

// The line has no checksum: a flag goes into "FLT" or out of it only when two fault replies
// in a row say so, and a record keeps the moment of the first.
TEST(Faults, ANewFaultIsTakenFromTwoRepliesInARow) {
  const SwitchReplies cases[] = {
      {"one garbled fault", "ca", "OK ", {}},
      {"one garbled fault, then clear", "cac", "OK ", {}},
      {"the first reply garbled", "a", "XXX", {}},
      {"two in a row", "caa", "FLT", {"10:00:01 XVA"}},
      {"two in a row from the start", "aa", "FLT", {"10:00:00 XVA"}},
      {"a garbled reply between is not read", "cagga", "FLT", {"10:00:01 XVA"}},
      {"a clear reply between", "caca", "OK ", {}},
      {"standing: one record", "caaaa", "FLT", {"10:00:01 XVA"}},
      {"another flag's fault between", "caba", "OK ", {}},
      {"another flag twice", "cabb", "OK ", {"10:00:02 XVB"}},
      {"a standing fault read clear once: no second record", "caaca", "FLT", {"10:00:01 XVA"}},
      {"gone", "caacc", "OK*", {"10:00:01 XVA"}},
      {"gone and back", "caaccaa", "FLT", {"10:00:01 XVA", "10:00:05 XVA"}},
  };
  for (const SwitchReplies& c : cases) check_switch_replies(c);
}

// The two replies must carry the same fault character, not only the flag's bit: a character
// the line garbled seldom comes twice the same. A change whose character changes meanwhile
// waits for the next reply and keeps the moment of its first read.
TEST(Faults, TheTwoRepliesCarryTheSameFaultCharacter) {
  const SwitchReplies cases[] = {
      {"the same character twice", "caa", "FLT", {"10:00:01 XVA"}},
      {"the same bit in two characters", "cad", "OK ", {}},
      {"the second character twice: both taken, XVA from its first read", "cadd", "FLT",
       {"10:00:01 XVA", "10:00:02 XVB"}},
      {"characters garbled differently each time", "caedf", "OK ", {}},
      {"gone in the same character twice", "caacc", "OK*", {"10:00:01 XVA"}},
      {"gone in two characters: still standing", "caabc", "FLT", {"10:00:01 XVA"}},
      {"a standing fault read clear in two characters: no second record", "caabcaa", "FLT",
       {"10:00:01 XVA"}},
      {"gone in two characters, then in one twice", "caabcc", "OK*", {"10:00:01 XVA"}},
  };
  for (const SwitchReplies& c : cases) check_switch_replies(c);
}

TEST(Faults, StateMachine) {
  enum Report { kNa, kFault, kClear };
  struct Case {
    const char* text;
    uint8_t latched;
    Report report;
    const char* new_text;
    uint8_t shown;
    uint8_t new_latched;
    std::size_t records;
  } cases[] = {
      {"N/A", 0, kNa, "N/A", 1, 0, 0},   {"OK ", 0, kNa, "N/A", 0, 0, 0},
      {"FLT", 1, kNa, "N/A", 0, 1, 0},   {"FLT", 1, kFault, "FLT", 1, 1, 0},
      {"OK ", 0, kFault, "FLT", 0, 1, 1}, {"OK*", 1, kFault, "FLT", 0, 1, 1},
      {"N/A", 0, kFault, "FLT", 0, 1, 1}, {"XXX", 0, kFault, "FLT", 0, 1, 1},
      {"OK*", 0, kClear, "OK ", 0, 0, 0}, {"FLT", 1, kClear, "OK*", 0, 1, 0},
      {"FLT", 0, kClear, "OK ", 0, 0, 0}, {"XXX", 0, kClear, "OK ", 0, 0, 0},
      {"OK ", 0, kClear, "OK ", 1, 0, 0}, {"OK*", 1, kClear, "OK*", 1, 1, 0},
      {"N/A", 0, kClear, "N/A", 1, 0, 0},
  };
  for (const Case& c : cases) {
    LinkFixture f;
    f.p.core.polled_unit = Unit::A;
    f.p.link.last_command_code = 8;
    FieldDesc& fd = status_field(f.p, Unit::A, 20);
    set_field_text(fd, c.text);
    fd.fault_latched = c.latched;
    fd.shown = 7;
    if (c.report == kNa) report_na(f.p, 20);
    if (c.report == kFault) report_fault(f.p, 20);
    if (c.report == kClear) report_clear(f.p, 20);
    const std::string where = std::string(c.text) + " latched " + std::to_string(c.latched) +
                              " report " + std::to_string(int(c.report));
    EXPECT_STREQ(fd.value, c.new_text) << where;
    EXPECT_EQ(fd.shown, c.shown) << where;
    EXPECT_EQ(fd.fault_latched, c.new_latched) << where;
    EXPECT_EQ(f.p.screens.fault_log.records.size(), c.records) << where;
  }
}

TEST(Faults, ErrorAndShortRepliesTouchOnlyWhatIsThere) {
  LinkFixture f;
  decode(f, 8, Unit::A, ">2/PACFS_?5\r]");
  for (int e = kUnitFaultEntries.first; e <= kUnitFaultEntries.last; ++e) {
    EXPECT_EQ(status(f, Unit::A, e), "XXX");
  }
  // Two characters and the frame's end: the CR and ']' count as fault characters (the
  // value is not cut), nothing after them is read.
  decode(f, 8, Unit::A, ">2/PACFS_\x08\x08");
  const int first_unread = kUnitFaultEntries.first + 6;  // two characters of three flags each
  for (int e = kUnitFaultEntries.first; e < first_unread; ++e) EXPECT_EQ(status(f, Unit::A, e), "OK ") << e;
  for (int e = first_unread; e <= kUnitFaultEntries.last; ++e) EXPECT_EQ(status(f, Unit::A, e), "XXX") << e;
  decode(f, 8, Unit::A, ">2/PACFS_");
  EXPECT_EQ(status(f, Unit::A, 20), "XXX");
  EXPECT_TRUE(f.p.screens.fault_log.records.empty());
}

}  // namespace
}  // namespace zeltra
