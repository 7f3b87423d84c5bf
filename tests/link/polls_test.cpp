/*
 * Drives the polling sequences one call at a time and compares the command and code each call
 * sends with the expected round. The tests play the schedule and the equipment themselves: they
 * set the silent flags, step counters and slot flags in the fixture's program, run a sequence, and
 * read back the last frame and the state it left. A unit whose no_comm is set is asked for its
 * identification, ET_; clearing the flag lets the status or comm polls run. Steps and flags carry
 * over between calls on one fixture, so the order of calls within a test matters.
 */
#include "link/polls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "link_fixture.h"
#include "state/fields.h"

namespace zeltra {
namespace {

using test::LinkFixture;

// One call of a sequence as the schedule makes it, with the previous command answered.
// Returns "MNEMONIC/code", or "-" when the call sent nothing.
std::string call(LinkFixture& f, void (*sequence)(Program&)) {
  // Plays an answered command without decoding a reply, so no_comm keeps the value the test gave
  // it and a unit stays silent until the test clears the flag.
  f.p.link.command_outstanding = 0;
  f.p.link.key_lock = 0;
  // Counts frames because two calls in a row may send the same one, as SEL_ does; comparing texts
  // would then miss the second.
  const std::size_t before = f.platform.frames().size();
  sequence(f.p);
  // Leaving here keeps last_command_code, still holding an earlier call's value, from being
  // reported for a call that sent nothing.
  if (f.platform.frames().size() == before) return "-";
  const std::string frame = f.platform.frames().back();
  // Takes what lies between the first slash and the final CR: "<2/BR_\r" has 7 characters with the
  // slash at 2, so 3 characters from position 3 give "BR_".
  const std::string mnemonic = frame.substr(frame.find('/') + 1, frame.size() - frame.find('/') - 2);
  return mnemonic + "/" + std::to_string(f.p.link.last_command_code);
}

// Runs n calls on the same fixture, each going on from the step the one before left. A call that
// sends nothing still takes its place as "-", so entry i belongs to call i.
std::vector<std::string> calls(LinkFixture& f, void (*sequence)(Program&), int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(call(f, sequence));
  return out;
}

// Gives the three units different addresses, because a unit sharing another's address is not
// polled at all.
struct Redundant : ::testing::Test {
  LinkFixture f{true};
  void SetUp() override {
    set_field_text(comm_field(f.p, Unit::Switch, 0), "1");
    set_field_text(comm_field(f.p, Unit::A, 0), "2");
    set_field_text(comm_field(f.p, Unit::B, 0), "3");
  }
};

// Follows the switch unit from silence through its first full round into the steady one. LM_ is
// sent in the first round; in the next its step sends nothing.
TEST_F(Redundant, SwitchStatusFromStart) {
  EXPECT_EQ(call(f, poll_switch_status), "ET_/1");
  // First pass: the switch slot stays open and Unit A's opens.
  EXPECT_EQ(f.p.link.first_pass, 0);
  EXPECT_EQ(f.p.core.switch_slot_done, 0);
  EXPECT_EQ(f.p.core.unit_a_slot_done, 0);
  EXPECT_EQ(f.p.link.reply_countdown, 72);  // ET_ to the switch: long time-out
  // Stands for the answer to ET_; without it the next call would ask for the identification again.
  f.p.link.no_comm[Unit::Switch] = 0;
  const std::vector<std::string> first = {"PACOS_/2", "PACMS_/3", "LM_/34", "PACFS_/4"};
  EXPECT_EQ(calls(f, poll_switch_status, 4), first);
  // The slot was still open after ET_, so it is this round of four polls that closes it.
  EXPECT_EQ(f.p.core.switch_slot_done, 1);
  const std::vector<std::string> steady = {"PACOS_/2", "PACMS_/3"};
  EXPECT_EQ(calls(f, poll_switch_status, 2), steady);
  // Set to None so that the Status found below can only come from the call that sent nothing.
  f.p.link.reply_screen = Screen::None;
  EXPECT_EQ(call(f, poll_switch_status), "-");
  // The call that sent nothing still locks the keyboard and claims the screen.
  EXPECT_EQ(f.p.link.key_lock, 1);
  EXPECT_EQ(f.p.link.reply_screen, Screen::Status);
  EXPECT_EQ(call(f, poll_switch_status), "PACFS_/4");
}

// The first call uses up the first pass, which is what kept the slot open. The second ET_ finds
// first_pass at 0 and closes the slot, so a silent switch unit does not hold up the others.
TEST_F(Redundant, SecondEtClosesTheSwitchSlot) {
  call(f, poll_switch_status);
  f.p.core.switch_slot_done = 0;
  EXPECT_EQ(call(f, poll_switch_status), "ET_/1");  // still silent
  EXPECT_EQ(f.p.core.switch_slot_done, 1);
}

// Checks both transceivers against the same pattern: LM_ and PGM_ go out in the first round and
// their two steps send nothing in the second, while PACOS_, PACMS_ and PACFS_ repeat.
TEST_F(Redundant, TransceiverStatusSequences) {
  struct Case {
    void (*sequence)(Program&);
    Unit unit;
    std::vector<std::string> first;
    std::vector<std::string> steady;
  } cases[] = {
      {poll_unit_a_status, Unit::A, {"PACOS_/6", "PACMS_/7", "LM_/38", "PGM_/50", "PACFS_/8"},
       {"PACOS_/6", "PACMS_/7", "-", "-", "PACFS_/8"}},
      {poll_unit_b_status, Unit::B, {"PACOS_/10", "PACMS_/11", "LM_/44", "PGM_/51", "PACFS_/12"},
       {"PACOS_/10", "PACMS_/11", "-", "-", "PACFS_/12"}},
  };
  for (const Case& c : cases) {
    // A new fixture for each unit, so that its one-time polls are still owed and no step is left
    // from the other case.
    LinkFixture g;
    set_field_text(comm_field(g.p, Unit::Switch, 0), "1");
    set_field_text(comm_field(g.p, Unit::A, 0), "2");
    set_field_text(comm_field(g.p, Unit::B, 0), "3");
    // Silent: ET_ only, and the slot closes at once.
    EXPECT_EQ(call(g, c.sequence), c.unit == Unit::A ? "ET_/5" : "ET_/9");
    EXPECT_EQ(c.unit == Unit::A ? g.p.core.unit_a_slot_done : g.p.core.unit_b_slot_done, 1);
    // Half the 72 that ET_ to the switch unit gets.
    EXPECT_EQ(g.p.link.reply_countdown, 36);
    g.p.link.no_comm[c.unit] = 0;
    EXPECT_EQ(calls(g, c.sequence, 5), c.first);
    EXPECT_EQ(calls(g, c.sequence, 5), c.steady);
    g.p.link.no_comm[c.unit] = 1;  // a time-out: back to the identification
    EXPECT_EQ(call(g, c.sequence), c.unit == Unit::A ? "ET_/5" : "ET_/9");
  }
}

// While a unit's identification is asked for again, one that answered one of its last two
// polls (a garbled reply counts) gets its status polls after the identification in the same
// slot; one that answered neither gets the identification alone, and the slot closes.
TEST(Polls, StatusPollsFollowTheIdentificationOfAUnitThatAnsweredLately) {
  struct Case {
    const char* name;
    void (*sequence)(Program&);
    Unit unit;
    std::vector<bool> answered;     // the unit's last polls, oldest first
    std::vector<std::string> slot;  // what the calls send until the slot closes
  } cases[] = {
      {"never answered", poll_unit_a_status, Unit::A, {}, {"ET_/5"}},
      {"one time-out", poll_unit_a_status, Unit::A, {true, false},
       {"ET_/5", "PACOS_/6", "PACMS_/7", "-", "-", "PACFS_/8"}},
      {"two time-outs", poll_unit_a_status, Unit::A, {true, false, false}, {"ET_/5"}},
      {"a time-out, then an answer", poll_unit_b_status, Unit::B, {false, true},
       {"ET_/9", "PACOS_/10", "PACMS_/11", "-", "-", "PACFS_/12"}},
      {"the switch unit, one time-out", poll_switch_status, Unit::Switch, {true, false},
       {"ET_/1", "PACOS_/2", "PACMS_/3", "-", "PACFS_/4"}},
      {"the switch unit, two time-outs", poll_switch_status, Unit::Switch, {true, false, false},
       {"ET_/1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkFixture g{true};
    // Different addresses again, since this test does not use the Redundant fixture's set-up.
    for (Unit u : kUnits) set_field_text(comm_field(g.p, u, 0), std::to_string(unit_index(u) + 1));
    // During the first pass the switch unit's ET_ leaves its slot open, and the loop below would
    // run on past the identification.
    g.p.link.first_pass = 0;
    // With the one-time polls no longer owed, the LM_ and PGM_ steps send nothing and show as "-"
    // in the expected slots.
    g.p.link.switch_lm_pending = g.p.link.unit_a_extra_pending = g.p.link.unit_b_extra_pending = 0;
    // Builds the history oldest first. After true, false one of the last two polls was answered,
    // so the status polls follow; after true, false, false neither was, and ET_ goes out alone.
    for (const bool a : c.answered) note_poll_answered(g.p, c.unit, a);
    const PerUnit<uint8_t*> done{{&g.p.core.switch_slot_done, &g.p.core.unit_a_slot_done, &g.p.core.unit_b_slot_done}};
    *done[c.unit] = 0;
    // The longest expected slot has six entries; the cap of 10 ends the loop if a slot never
    // closes, and the comparison then fails.
    std::vector<std::string> sent;
    while (*done[c.unit] == 0 && sent.size() < 10) sent.push_back(call(g, c.sequence));
    EXPECT_EQ(sent, c.slot);
    // No identification came whole: the unit is still "No Communication".
    EXPECT_EQ(g.p.link.no_comm[c.unit], 1);
  }
}

// The identification poll that the status polls were to follow gets no answer: the slot
// closes as after an identification poll alone, and the next slot asks for it alone.
TEST_F(Redundant, AFollowedIdentificationWithoutAnswerClosesTheSlot) {
  // One answer within the last two polls, so the ET_ below leaves the slot open for the status
  // polls.
  note_poll_answered(f.p, Unit::A, true);
  note_poll_answered(f.p, Unit::A, false);
  f.p.core.unit_a_slot_done = 0;
  EXPECT_EQ(call(f, poll_unit_a_status), "ET_/5");
  EXPECT_EQ(f.p.core.unit_a_slot_done, 0);
  // The missing answer itself closes the slot, with no further call of the sequence. Unit B's slot
  // must stay as it was.
  note_poll_answered(f.p, Unit::A, false);
  EXPECT_EQ(f.p.core.unit_a_slot_done, 1);
  EXPECT_EQ(f.p.core.unit_b_slot_done, 0);
  // Reopened by hand for the next round. The last two polls are now both unanswered, so the same
  // call sends ET_ and closes the slot at once.
  f.p.core.unit_a_slot_done = 0;
  EXPECT_EQ(call(f, poll_unit_a_status), "ET_/5");
  EXPECT_EQ(f.p.core.unit_a_slot_done, 1);
}

TEST_F(Redundant, DuplicateAddressIsNeverPolled) {
  set_field_text(comm_field(f.p, Unit::B, 0), "1");  // Unit B has the switch unit's address
  // Each value set here differs from what the refused call must produce, or marks something it
  // must leave alone: no_comm has to turn to 1, while the step, the reply screen and the cursor
  // have to survive.
  f.p.link.no_comm[Unit::B] = 0;
  f.p.link.unit_b_step = 3;
  f.p.link.reply_screen = Screen::Keys;
  f.platform.console().set_text_position(5, 5);
  EXPECT_EQ(call(f, poll_unit_b_status), "-");
  EXPECT_EQ(f.p.link.no_comm[Unit::B], 1);
  EXPECT_EQ(f.p.core.unit_b_slot_done, 1);
  EXPECT_EQ(f.p.core.switch_slot_done, 0);
  EXPECT_EQ(f.p.link.unit_b_step, 3);
  EXPECT_EQ(f.p.link.reply_screen, Screen::Keys);
  EXPECT_EQ(f.p.link.key_lock, 0);
  std::string shown;
  // "Duplicate Address" has 17 characters and fills columns 63 to 79 of row 2. The text colour and
  // the cursor row must be restored after it is drawn.
  for (int col = 63; col < 63 + 17; ++col) shown += char(f.platform.console().cell(2, col).ch);
  EXPECT_EQ(shown, "Duplicate Address");
  EXPECT_EQ(f.platform.console().cell(2, 63).colour, kStandardColours.alarm_colour);
  EXPECT_EQ(f.platform.console().text_colour(), kStandardColours.text_colour);
  EXPECT_EQ(f.platform.console().get_text_position().row, 5);
  // Against the other transceiver as well.
  set_field_text(comm_field(f.p, Unit::B, 0), "3");
  set_field_text(comm_field(f.p, Unit::A, 0), "3");
  EXPECT_EQ(call(f, poll_unit_a_status), "-");
  EXPECT_EQ(call(f, poll_unit_b_status), "-");
  // The refusal is not lasting: once the addresses differ, the next call polls the unit again.
  set_field_text(comm_field(f.p, Unit::A, 0), "2");
  EXPECT_EQ(call(f, poll_unit_a_status), "ET_/5");
}

// A pre-select sequence has a single poll once its unit answers, so repeated calls send the same
// SEL_ again.
TEST_F(Redundant, PreselectSequences) {
  EXPECT_EQ(call(f, poll_unit_a_preselect), "ET_/5");
  EXPECT_EQ(f.p.link.reply_screen, Screen::Preselect);
  f.p.link.no_comm[Unit::A] = 0;
  EXPECT_EQ(call(f, poll_unit_a_preselect), "SEL_/21");
  EXPECT_EQ(f.p.link.reply_countdown, 72);
  EXPECT_EQ(call(f, poll_unit_a_preselect), "SEL_/21");
  EXPECT_EQ(f.p.core.unit_a_slot_done, 1);
  f.p.link.no_comm[Unit::B] = 0;
  EXPECT_EQ(call(f, poll_unit_b_preselect), "SEL_/22");
  // The countdown follows the rate index in user_br: 126 for SEL_ at 6, against 72 for the SEL_ to
  // Unit A before the change.
  f.p.core.config.user_br = 6;
  EXPECT_EQ(call(f, poll_unit_b_preselect), "SEL_/22");
  EXPECT_EQ(f.p.link.reply_countdown, 126);
}

TEST_F(Redundant, CommSequences) {
  f.p.link.first_pass = 0;
  EXPECT_EQ(call(f, poll_switch_comm), "ET_/1");
  EXPECT_EQ(f.p.link.reply_screen, Screen::CommUtil);
  f.p.link.no_comm[Unit::Switch] = 0;
  // One entry more than the round has polls, to show the wrap: four polls and ASR_ again here,
  // nine and AS_ again for Unit A. Unit B's list stops at its ninth poll, where the slot closes.
  const std::vector<std::string> sw = {"ASR_/31", "BR_/32", "PS_/33", "LM_/34", "ASR_/31"};
  EXPECT_EQ(calls(f, poll_switch_comm, 5), sw);

  f.p.link.no_comm[Unit::A] = 0;
  const std::vector<std::string> a = {"AS_/35",  "BR_/36",  "PS_/37",  "LM_/38",  "RFJ_/39",
                                      "RSW_/80", "LFE_/40", "LPE_/70", "XFE_/60", "AS_/35"};
  EXPECT_EQ(calls(f, poll_unit_a_comm, 10), a);
  f.p.link.no_comm[Unit::B] = 0;
  const std::vector<std::string> b = {"AS_/41",  "BR_/42",  "PS_/43",  "LM_/44",  "RFJ_/45",
                                      "RSW_/81", "LFE_/46", "LPE_/71", "XFE_/61"};
  EXPECT_EQ(calls(f, poll_unit_b_comm, 9), b);
  EXPECT_EQ(f.p.core.unit_b_slot_done, 1);
  EXPECT_EQ(f.p.core.switch_slot_done, 0);
}

// On the first pass the comm sequence leaves a silent transceiver's slot open after ET_, unlike
// the status sequence, which closes it at once.
TEST_F(Redundant, CommFirstPassLeavesTheSlotOpen) {
  f.p.core.unit_a_slot_done = 0;
  EXPECT_EQ(call(f, poll_unit_a_comm), "ET_/5");
  EXPECT_EQ(f.p.link.first_pass, 0);
  EXPECT_EQ(f.p.core.unit_a_slot_done, 0);
  EXPECT_EQ(f.p.core.unit_b_slot_done, 0);
}

TEST_F(Redundant, EditHoldStopsTheSequences) {
  f.p.link.no_comm[Unit::A] = 0;
  // Starts in mid-round to show that a held comm call sends nothing and puts the step back to 1.
  f.p.link.unit_a_step = 3;
  f.p.commands.edit_hold[Unit::A] = 1;
  EXPECT_EQ(call(f, poll_unit_a_comm), "-");
  EXPECT_EQ(f.p.link.unit_a_step, 1);
  EXPECT_EQ(call(f, poll_unit_a_comm), "-");
  // At the last comm step the slot still closes.
  f.p.link.unit_a_step = 9;
  f.p.core.unit_a_slot_done = 0;
  EXPECT_EQ(call(f, poll_unit_a_comm), "-");
  EXPECT_EQ(f.p.core.unit_a_slot_done, 1);
  // Status sequence: held at step 2 only.
  f.p.link.unit_a_step = 1;
  EXPECT_EQ(call(f, poll_unit_a_status), "-");
  EXPECT_EQ(f.p.link.unit_a_step, 1);
  f.p.link.unit_a_step = 2;
  EXPECT_EQ(call(f, poll_unit_a_status), "PACMS_/7");
  // A silent unit still gets its identification.
  f.p.link.no_comm[Unit::A] = 1;
  EXPECT_EQ(call(f, poll_unit_a_comm), "ET_/5");
  // Switch unit: its status sequence holds at step 2.
  f.p.link.no_comm[Unit::Switch] = 0;
  f.p.commands.edit_hold[Unit::Switch] = 1;
  EXPECT_EQ(call(f, poll_switch_status), "-");
  EXPECT_EQ(f.p.link.switch_step, 1);
}

// Unit B's no_comm is never cleared, so its PACFS_/12 must not appear. The fourth call sends
// nothing and ends the re-read by clearing both the request and the step.
TEST_F(Redundant, FaultRereadWithUnitBSilent) {
  f.p.link.no_comm[Unit::Switch] = 0;
  f.p.link.no_comm[Unit::A] = 0;
  f.p.link.fault_reread_request = 1;
  const std::vector<std::string> expected = {"PACFS_/4", "-", "PACFS_/8", "-"};
  std::vector<Unit> units;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(call(f, reread_faults), expected[i]) << i;
    units.push_back(f.p.core.polled_unit);
  }
  // The polled unit is compared for the two calls that sent a command.
  EXPECT_EQ(units[0], Unit::Switch);
  EXPECT_EQ(units[2], Unit::A);
  EXPECT_EQ(f.p.link.fault_reread_request, 0);
  EXPECT_EQ(f.p.link.fault_reread_step, 0);
}

TEST(Polls, FaultRereadSingleReadsUnitAOnly) {
  LinkFixture f(false);
  set_field_text(comm_field(f.p, Unit::A, 0), "1");
  f.p.link.no_comm[Unit::A] = 0;
  // A step of 2 that must still be 2 at the end: without redundancy the re-read sends Unit A's
  // poll and does not move the step.
  f.p.link.fault_reread_step = 2;
  f.p.link.fault_reread_request = 1;
  EXPECT_EQ(call(f, reread_faults), "PACFS_/8");
  EXPECT_EQ(call(f, reread_faults), "-");
  EXPECT_EQ(f.p.link.fault_reread_request, 0);
  EXPECT_EQ(f.p.link.fault_reread_step, 2);
}

// The call takes the request and empties it, so the second case can reuse the fixture. Neither
// unit's no_comm is cleared, so this re-read does not wait for an identification.
TEST_F(Redundant, OperatingRereadPicksTheUnit) {
  struct Case {
    Unit request;
    const char* sent;
  } cases[] = {{Unit::A, "PACOS_/6"}, {Unit::B, "PACOS_/10"}};
  for (const Case& c : cases) {
    f.p.link.status_reread_request = c.request;
    EXPECT_EQ(call(f, reread_operating_status), c.sent);
    EXPECT_EQ(f.p.core.polled_unit, c.request);
    EXPECT_EQ(f.p.link.status_reread_request, std::nullopt);
    EXPECT_EQ(f.p.link.reply_screen, Screen::Status);
  }
}

// Away from the status screen both requests must stay pending and the keyboard free. Back on it,
// the fault re-read begins with the switch unit, as if newly asked for.
TEST_F(Redundant, RereadsWaitForTheStatusScreen) {
  f.p.link.no_comm[Unit::Switch] = 0;
  f.p.screens.current_screen = Screen::FaultLog;
  f.p.link.fault_reread_request = 1;
  f.p.link.status_reread_request = Unit::A;
  EXPECT_EQ(call(f, reread_faults), "-");
  EXPECT_EQ(call(f, reread_operating_status), "-");
  EXPECT_EQ(f.p.link.key_lock, 0);
  EXPECT_EQ(f.p.link.fault_reread_step, 0);
  EXPECT_EQ(f.p.link.fault_reread_request, 1);
  EXPECT_EQ(f.p.link.status_reread_request, Unit::A);
  f.p.screens.current_screen = Screen::Status;
  EXPECT_EQ(call(f, reread_faults), "PACFS_/4");
}

}  // namespace
}  // namespace zeltra
