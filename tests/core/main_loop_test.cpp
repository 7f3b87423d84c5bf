// One pass of the main loop at a time: replies, time-outs, the poll schedule and the bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/schedule.h"
#include "core/startup.h"
#include "core_fixture.h"
#include "platform/keys.h"
#include "sim/line_peer.h"
#include "virtual/virtual_serial.h"

namespace zeltra::testing {
namespace {

// Starts the program on a virtual platform from a given ini text, so each test can set the state
// it needs and run single passes of the loop.
class MainLoop : public InTempDir {
 protected:
  // The ini must be on disk before start_up reads it. The tests rely on starting from the status
  // page, because replies are matched against the current screen.
  void start(const char* ini) {
    write_file("zeltra.ini", ini);
    ASSERT_EQ(start_up(*p), 0);
    ASSERT_EQ(p->screens.current_screen, Screen::Status);
  }
  static constexpr const char* kRedundant =
      "redundant_flag = 1\nuser_addr = 1\ncom_port = 0\nuser_br = 0\nuser_ps = 0\ndisplay_type = 0\n";
  static constexpr const char* kSingle =
      "redundant_flag = 0\nuser_addr = 1\ncom_port = 0\nuser_br = 0\nuser_ps = 0\ndisplay_type = 0\n";

  // Declared before the program, which is built on it. Members are destroyed in reverse order, so
  // the platform outlives the program.
  VirtualPlatform vp;
  std::unique_ptr<Program> p = std::make_unique<Program>(vp);
};

// A command code with the unit it belongs to, the column of that unit's text in row 2, and the
// tick the schedule must stand at afterwards.
struct SilentCase {
  int code;
  int unit;  // -1: none
  int col;
  int tick;
};

// Codes 3 and 33 belong to the switch, 21 and 80 to Unit A, 22 and 46 to Unit B. A time-out moves
// the tick counter to the end of the silent unit's slot: 8, 16 or 24. Code 99 names no unit, so
// the counter keeps its 5 and nothing is marked, but the reply state is still cleared.
TEST_F(MainLoop, TimeOutMarksTheUnitThatLastCommandCodeNames) {
  start(kRedundant);
  for (const SilentCase& k : {SilentCase{3, 0, 7, 8}, SilentCase{33, 0, 7, 8},
                              SilentCase{21, 1, 37, 16}, SilentCase{80, 1, 37, 16},
                              SilentCase{22, 2, 63, 24}, SilentCase{46, 2, 63, 24},
                              SilentCase{99, -1, 0, 5}}) {
    SCOPED_TRACE(k.code);
    // The window is opened to the full screen so that row 2 can be blanked from edge to edge. A
    // mark left by the case before would otherwise satisfy the text check.
    vp.console().set_text_window(1, 1, 30, 80);
    for (int row = 2; row <= 2; ++row) vp.console().set_text_position(row, 1);
    vp.console().write_text(std::string(80, ' '));
    p->link.no_comm[Unit::Switch] = p->link.no_comm[Unit::A] = p->link.no_comm[Unit::B] = 0;
    p->link.last_command_code = k.code;
    p->link.command_outstanding = 1;
    p->link.key_lock = 1;
    // Tick 5 lies below all the slot ends, so any jump is visible, and for code 99 an unchanged 5
    // is visible too.
    p->core.tick_counter = 5;
    p->core.cursor_tick = 5;
    p->core.reply_timed_out = 1;
    // The mark is written elsewhere on the screen, and the pass must bring the cursor back to this
    // place.
    vp.console().set_text_position(20, 11);
    main_loop_pass(*p);
    EXPECT_EQ(p->core.reply_timed_out, 0);
    EXPECT_EQ(p->link.command_outstanding, 0);
    EXPECT_EQ(p->link.key_lock, 0);
    EXPECT_EQ(p->core.tick_counter, k.tick);
    EXPECT_EQ(vp.console().cursor_row(), 20);
    EXPECT_EQ(vp.console().cursor_col(), 11);
    if (k.unit < 0) {
      EXPECT_EQ(screen_row(vp.console(), 2), std::string(80, ' '));
      continue;
    }
    EXPECT_EQ(p->link.no_comm[unit_no(k.unit)], 1);
    EXPECT_STREQ(p->screens.unit_id_text[unit_no(k.unit)], "No Communication ");
    EXPECT_EQ(text_at(vp.console(), 2, k.col, 17), "No Communication ");
    EXPECT_EQ(vp.console().cell(2, k.col).colour, p->core.colours.alarm_colour);
  }
}

// The buffer holds ten characters without the closing bracket. Both the position and the text must
// be reset, or the next reply would be joined to this remainder.
TEST_F(MainLoop, TimeOutDropsTheIncompleteReplyWhole) {
  start(kRedundant);
  std::strcpy(p->core.reply_buffer, ">1/PACOS_4");
  p->core.reply_write_pos = 10;
  p->link.last_command_code = 6;
  p->link.command_outstanding = 1;
  p->core.reply_timed_out = 1;
  main_loop_pass(*p);
  EXPECT_EQ(p->core.reply_write_pos, 0u);
  EXPECT_STREQ(p->core.reply_buffer, "");
}

TEST_F(MainLoop, ReplyThatCompletesAsItsTimeOutFiresDoesNotMarkTheUnitSilent) {
  // The countdown can run out in the same moment the reply's "]" arrives; the reply is
  // handled first, and its time-out must not then mark the unit that has just answered.
  start(kRedundant);
  std::strcpy(p->core.reply_buffer, ">1/ET_\r- SWU-880 SW_1.4\rA = None\rB = None\r]");
  p->core.reply_write_pos = std::strlen(p->core.reply_buffer);
  p->core.reply_complete = 1;
  p->core.reply_timed_out = 1;
  p->link.last_command_code = 1;
  p->link.reply_screen = Screen::Status;
  p->link.command_outstanding = 1;
  p->link.key_lock = 1;
  main_loop_pass(*p);
  // The second pass matters: a time-out flag still set after the reply was handled would mark the
  // switch silent here.
  main_loop_pass(*p);
  EXPECT_EQ(p->core.reply_timed_out, 0);
  EXPECT_EQ(p->link.no_comm[Unit::Switch], 0);
  EXPECT_STREQ(p->screens.unit_id_text[Unit::Switch], "SWU-880 SW_1.4");
}

// The reply belongs to the preselect page while the status page is shown, so its content is not
// wanted. The lock, the outstanding flag and the open edit must still be released, because no
// other reply will come to release them.
TEST_F(MainLoop, ReplyForAnotherScreenIsDroppedAndFreesTheKeyboard) {
  start(kRedundant);
  std::strcpy(p->core.reply_buffer, ">1/SEL_1]");
  p->core.reply_write_pos = 9;
  p->core.reply_complete = 1;
  p->link.reply_screen = Screen::Preselect;
  p->link.key_lock = 1;
  p->link.command_outstanding = 1;
  p->commands.field_edit_active = 1;
  main_loop_pass(*p);
  EXPECT_EQ(p->link.key_lock, 0);
  EXPECT_EQ(p->link.command_outstanding, 0);
  EXPECT_EQ(p->core.reply_complete, 0);
  EXPECT_EQ(p->commands.field_edit_active, 0);
  EXPECT_EQ(p->core.reply_write_pos, 0u);
}

// Checked after every byte and not just at the end, because the position may go back to the start
// in between and hide an overrun. Staying below the buffer size keeps room for the terminating
// zero.
TEST(ReplyBuffer, EndlessReplyNeverOverrunsItAndTheNextReplyStillCompletes) {
  CoreState c;
  const std::string garbage(1000, 'Z');
  for (char ch : garbage) {
    store_received_byte(c, static_cast<uint8_t>(ch));
    ASSERT_LT(c.reply_write_pos, kReplyBufferSize);
  }
  EXPECT_EQ(c.reply_complete, 0);
  // The partial reply was started again, so a reply that fits arrives whole behind it.
  c.reply_write_pos = 0;
  const std::string reply = ">1/ET_SWU-880]";
  for (char ch : reply) store_received_byte(c, static_cast<uint8_t>(ch));
  EXPECT_EQ(c.reply_complete, 1);
  EXPECT_STREQ(c.reply_buffer, reply.c_str());
}

// The 170 stray bytes and the 14 of the reply make 184 in a row. The test does not ask how much of
// the garbage is kept, only that the buffer stays bounded and ends with the closing bracket.
TEST(ReplyBuffer, GarbageRunningIntoAReplyKeepsTheBufferBounded) {
  CoreState c;
  for (int i = 0; i < 170; ++i) store_received_byte(c, 'Z');
  const std::string reply = ">1/ET_SWU-880]";
  for (char ch : reply) store_received_byte(c, static_cast<uint8_t>(ch));
  EXPECT_EQ(c.reply_complete, 1);
  const std::string held = c.reply_buffer;
  EXPECT_LT(held.size(), kReplyBufferSize);
  EXPECT_EQ(held.back(), ']');
  // Bytes behind a complete reply that fill the buffer do not destroy it.
  for (int i = 0; i < 400; ++i) store_received_byte(c, 'Q');
  // The first bracket must still be where it was, so the reply can be found in front of the later
  // bytes.
  EXPECT_EQ(std::string(c.reply_buffer).find(']'), held.size() - 1);
}

// The rate code is text because it is pasted into the ini file. The other two are the ticks at
// which the first slot ends and the cycle wraps.
struct ThresholdCase {
  const char* br;
  int t1;
  int t3;
};

// Codes 4 and 5 stretch the schedule by half, from 8 to 12 and from 24 to 36 ticks. Codes 6 and 0
// keep the short one.
TEST_F(MainLoop, SlowRatesStretchTheSchedule) {
  for (const ThresholdCase& k : {ThresholdCase{"4", 12, 36}, ThresholdCase{"5", 12, 36},
                                 ThresholdCase{"6", 8, 24}, ThresholdCase{"0", 8, 24}}) {
    SCOPED_TRACE(k.br);
    // A platform and a program of its own for each rate, so that start_up reads the new ini into
    // fresh state.
    VirtualPlatform v;
    auto q = std::make_unique<Program>(v);
    write_file("zeltra.ini", std::string("redundant_flag = 0\nuser_addr = 1\ncom_port = 0\nuser_br = ") +
                                 k.br + "\nuser_ps = 0\ndisplay_type = 0\n");
    ASSERT_EQ(start_up(*q), 0);
    // The single configuration skips the switch slot straight to T1 ...
    q->core.tick_counter = 0;
    q->core.switch_slot_done = 0;
    EXPECT_TRUE(run_poll_schedule(*q));
    EXPECT_EQ(q->core.tick_counter, k.t1);
    // ... and wraps the cycle at T3.
    q->core.unit_a_slot_done = 1;
    q->core.unit_b_slot_done = 1;
    // One tick before the wrap nothing may happen, and exactly on it the counter returns to 0.
    // With code 4 that is 35 and then 36. Both unit slots are marked done above, so only the wrap
    // is left to act.
    q->core.tick_counter = static_cast<int8_t>(k.t3 - 1);
    EXPECT_FALSE(run_poll_schedule(*q));
    q->core.tick_counter = static_cast<int8_t>(k.t3);
    EXPECT_TRUE(run_poll_schedule(*q));
    EXPECT_EQ(q->core.tick_counter, 0);
  }
}

TEST_F(MainLoop, SingleConfigurationPollsOnlyUnitAAndMarksOnlyItsColumn) {
  start(kSingle);
  EquipmentLinePeer peer(sim::Setup::Single);
  vp.attach_peer(&peer);
  bool marked = false, blanked_after_mark = false;
  run_passes(*p, vp, vp.elapsed_us() + 40 * kSecond, [&] {
    const std::string row = screen_row(vp.console(), 24);
    // The first and the last match are the same only if the row holds at most one mark. Without
    // any mark both searches return npos, which passes too.
    ASSERT_EQ(row.find("*Polling*", 0), row.rfind("*Polling*")) << row;
    const std::size_t at = row.find("*Polling*");
    if (at != std::string::npos) {
      // The index counts from 0, so 42 means screen column 43, the place of the mark for Unit A.
      ASSERT_EQ(at, 42u) << row;
      marked = true;
    } else if (marked) {
      blanked_after_mark = true;
    }
  });
  EXPECT_TRUE(marked);
  EXPECT_TRUE(blanked_after_mark);
  // Without this the loop below would pass when no frame was received at all.
  ASSERT_FALSE(peer.frames_received().empty());
  for (const std::string& f : peer.frames_received()) EXPECT_EQ(f.rfind("<1/", 0), 0u) << f;
}

TEST_F(MainLoop, RedundantConfigurationVisitsAllThreeSlotsInOrder) {
  start(kRedundant);
  EquipmentLinePeer peer(sim::Setup::Redundant);
  vp.attach_peer(&peer);
  std::string order;
  run_passes(*p, vp, vp.elapsed_us() + 30 * kSecond, [&] {
    const std::string row = screen_row(vp.console(), 24);
    const std::size_t at = row.find("*Polling*");
    // Each mark position stands for one slot, and a row without a mark gives 0. Repeats are
    // dropped, because a mark stays up for many passes, so the string records only the changes of
    // slot.
    const char slot = at == 8 ? 'S' : at == 42 ? 'A' : at == 68 ? 'B' : 0;
    if (slot && (order.empty() || order.back() != slot)) order += slot;
  });
  EXPECT_EQ(order.substr(0, 6), "SABSAB") << order;
}

TEST_F(MainLoop, FaultRereadPendingOnTheStatusPageDoesNotStopThePreselectPolls) {
  start(kRedundant);
  EquipmentLinePeer peer(sim::Setup::Redundant);
  vp.attach_peer(&peer);
  run_passes(*p, vp, vp.elapsed_us() + 10 * kSecond);
  // F2 right behind F6: the re-read is still pending when the pre-select page comes.
  const int64_t t = vp.elapsed_us() + kSecond;
  // Both keys arrive at the same moment, so the page changes before the re-read asked for by F6
  // has finished.
  vp.key_at(t, keys::kF6);
  vp.key_at(t, keys::kF2);
  run_passes(*p, vp, t + kSecond / 10);
  ASSERT_EQ(p->screens.current_screen, Screen::Preselect);
  // Only frames after this count are examined, since polls sent before the page change say nothing
  // about the preselect page.
  const std::size_t before = peer.frames_received().size();
  run_passes(*p, vp, t + 15 * kSecond);
  std::vector<std::string> sent(peer.frames_received().begin() + before,
                                peer.frames_received().end());
  EXPECT_TRUE(std::any_of(sent.begin(), sent.end(),
                          [](const std::string& f) { return f.find("/SEL_") != std::string::npos; }))
      << sent.size() << " frames";
}

// The whole program runs here instead of single passes, and the stop comes at 40 seconds of
// virtual time. The checks afterwards cover what the exit must leave behind: the video mode set
// back, the serial port closed and the fault file written.
TEST_F(MainLoop, TerminationSignalEndsTheLoopInTheOrderlyWay) {
  write_file("zeltra.ini", kRedundant);
  EquipmentLinePeer peer(sim::Setup::Redundant);
  vp.attach_peer(&peer);
  vp.stop_at(40 * kSecond);
  EXPECT_EQ(run_program(*p), 0);
  EXPECT_EQ(vp.console().video_config().mode, 3);
  EXPECT_EQ(vp.virtual_serial().opened_port(), -1);
  EXPECT_TRUE(exists("zeltra.flt"));
}

}  // namespace
}  // namespace zeltra::testing
