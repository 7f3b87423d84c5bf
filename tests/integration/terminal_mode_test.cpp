// Terminal mode against the equipment model: typed frames and their replies, the lists that
// move the line of the unit the PC talks to, and what a terminal frame may not do to polls.
#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"
#include "program_fixture.h"

namespace zeltra::integration {
namespace {

class TerminalMode : public ProgramOnTheLine {
 protected:
  // The status page polled for a while, then the terminal page.
  void start_on_terminal_page() {
    start(true);
    run_for(10 * kSecond);
    ASSERT_STREQ(p.screens.unit_id_text[Unit::Switch], "SWU-880 SW_1.4");
    key(keys::kF4);
    run_for(kSecond);
    ASSERT_EQ(p.screens.current_screen, Screen::Terminal);
    mark_ = frames().size();
  }
  void key(int scan) { vp.key_at(vp.elapsed_us(), scan); }
  void type(const char* chars) { vp.type_at(vp.elapsed_us(), chars); }
  // Frames since the terminal page opened.
  std::vector<std::string> terminal_frames() { return frames(mark_); }
  std::string row(int r) { return text_at(r, 2, 49); }
  std::string baud_mark() {
    static const char* names[] = {"19200", "9600", "4800", "2400", "1200", "600", "300"};
    std::string s;
    for (int i = 0; i < 7; ++i) {
      if (text_at(6 + i, 69, 1) == "X") s += names[i];
    }
    return s;
  }

  void choice_not_taken(bool silent);

  std::size_t mark_ = 0;
};

TEST_F(TerminalMode, TypedFrameAndItsReplyAreShown) {
  start_on_terminal_page();
  type("<1/pacos_\r");
  run_for(2 * kSecond);
  EXPECT_EQ(without_fault_polls(terminal_frames()), (std::vector<std::string>{"1/PACOS_"}));
  EXPECT_EQ(row(3).substr(0, 13), "   <1/PACOS_ ");
  EXPECT_EQ(row(4).substr(0, 23), "   >1/PACOS_0F02030000 ");
  EXPECT_EQ(row(5).substr(0, 5), "   ] ");
  // Nothing else goes on the line from the terminal page but the fault watch's polls, and
  // they are not echoed.
  run_for(15 * kSecond);
  EXPECT_EQ(without_fault_polls(terminal_frames()).size(), 1u);
  EXPECT_GT(terminal_frames().size(), 1u);
  EXPECT_EQ(row(6).find_first_not_of(' '), std::string::npos);
}

TEST_F(TerminalMode, BaudListMovesTheSwitchUnitAndThePcAndPollingGoesOnThere) {
  start_on_terminal_page();
  key(keys::kAltB);
  key(keys::kDown);
  type("\r");
  run_for(2 * kSecond);
  EXPECT_EQ(terminal_frames(), (std::vector<std::string>{"1/BR_4800"}));
  EXPECT_EQ(equipment().switch_unit().port.baud, 4800);
  EXPECT_EQ(vp.serial().line_settings().baud, 4800);
  EXPECT_EQ(p.core.config.user_br, 1);
  EXPECT_EQ(p.core.config.baud_text, "4800");
  EXPECT_NE(read_file("zeltra.ini").find("user_br = 1\n"), std::string::npos);
  EXPECT_EQ(baud_mark(), "4800");
  EXPECT_EQ(row(4).substr(0, 14), "   >1/BR_4800 ");

  equipment().transceiver(sim::UnitId::A).ucf_tenths = 62000;
  key(keys::kF1);
  run_for(30 * kSecond);
  EXPECT_EQ(text_at(7, 35, 6), "6200.0");
  EXPECT_STREQ(p.screens.unit_id_text[Unit::Switch], "SWU-880 SW_1.4");
  EXPECT_EQ(p.link.no_comm[Unit::Switch], 0);
}

TEST_F(TerminalMode, ParityListMovesTheLine) {
  start_on_terminal_page();
  key(keys::kAltP);
  key(keys::kUp);  // even -> none
  type("\r");
  run_for(2 * kSecond);
  EXPECT_EQ(terminal_frames(), (std::vector<std::string>{"1/PS_NO"}));
  EXPECT_EQ(vp.serial().line_settings().parity, Parity::None);
  EXPECT_EQ(vp.serial().line_settings().data_bits, 8);
  EXPECT_EQ(p.core.config.user_ps, ParityIndex::None8);
  EXPECT_EQ(text_at(16, 66, 1), "X");
  type("<1/lm_\r");
  run_for(2 * kSecond);
  EXPECT_EQ(row(6).substr(0, 10), "   <1/LM_ ");
  EXPECT_EQ(row(7).substr(0, 11), "   >1/LM_EN");
}

// The comm/util page shows the line in force as soon as it opens, before its first poll.
TEST_F(TerminalMode, TheCommPageShowsTheRateAndParityChosenHere) {
  start_on_terminal_page();
  key(keys::kAltB);
  key(keys::kDown);  // 4800
  type("\r");
  run_for(2 * kSecond);
  key(keys::kAltP);
  key(keys::kDown);  // even -> odd
  type("\r");
  run_for(2 * kSecond);
  ASSERT_EQ(p.core.config.user_br, 1);
  ASSERT_EQ(p.core.config.user_ps, ParityIndex::Odd7);
  const std::size_t replies = peer().replies_sent().size();
  key(keys::kF3);
  run_until(vp.elapsed_us() + 5 * kSecond, [&] { return p.screens.current_screen == Screen::CommUtil; });
  ASSERT_EQ(peer().replies_sent().size(), replies) << "no comm/util poll answered yet";
  EXPECT_EQ(text_at(7, 18, 5), "4800 ");
  EXPECT_EQ(text_at(8, 18, 2), "OD");
}

// Alt-B, 4800, Enter against a switch unit that refuses (locked) or does not answer.
void TerminalMode::choice_not_taken(bool silent) {
  start_on_terminal_page();
  const std::string ini = read_file("zeltra.ini");
  (silent ? equipment().switch_unit().silent : equipment().switch_unit().locked) = true;
  key(keys::kAltB);
  key(keys::kDown);
  type("\r");
  run_for(kSecond / 2);
  // The mark shows the choice while its answer is awaited.
  if (silent) {
    EXPECT_EQ(baud_mark(), "4800");
  }
  run_for(6 * kSecond);
  EXPECT_EQ(equipment().switch_unit().port.baud, 9600);
  EXPECT_EQ(vp.serial().line_settings().baud, 9600);
  EXPECT_EQ(p.core.config.user_br, 0);
  EXPECT_EQ(read_file("zeltra.ini"), ini);
  EXPECT_EQ(baud_mark(), "9600");
  EXPECT_EQ(p.link.command_outstanding, 0);
  // The time-out of a typed line marks no unit.
  EXPECT_STREQ(p.screens.unit_id_text[Unit::Switch], "SWU-880 SW_1.4");
}

TEST_F(TerminalMode, RefusedChoiceLeavesEverythingAsItWas) {
  choice_not_taken(false);
  EXPECT_EQ(row(4).substr(0, 29), "   >1/BR_REFUSED: UNIT LOCKED");
}

TEST_F(TerminalMode, UnansweredChoiceLeavesEverythingAsItWas) { choice_not_taken(true); }

TEST_F(TerminalMode, ReplyWhileAListIsOpenLeavesItOpen) {
  std::ofstream("zeltra.key") << "<Alt>0 -\t\"<1/LM_^M\"\n";
  start_on_terminal_page();
  key(keys::kAltB);
  key(keys::kAlt0);  // a macro with ^M goes out while the list is open
  run_for(2 * kSecond);
  EXPECT_EQ(without_fault_polls(terminal_frames()), (std::vector<std::string>{"1/LM_"}));
  EXPECT_EQ(row(4).substr(0, 12), "   >1/LM_EN ");
  EXPECT_TRUE(p.commands.terminal.baud_select_open);
  key(keys::kF1);  // still held by the open list
  run_for(kSecond);
  EXPECT_EQ(p.screens.current_screen, Screen::Terminal);
  key(keys::kDown);
  type("\r");
  run_for(2 * kSecond);
  EXPECT_EQ(without_fault_polls(terminal_frames()).back(), "1/BR_4800");
}

TEST_F(TerminalMode, TransceiverRateBehindTheSwitchLeavesThePcPort) {
  start_on_terminal_page();
  type("<2/br_4800\r");
  run_for(2 * kSecond);
  EXPECT_EQ(row(4).substr(0, 14), "   >2/BR_4800 ");
  EXPECT_EQ(equipment().transceiver(sim::UnitId::A).port.baud, 4800);
  EXPECT_EQ(vp.serial().line_settings().baud, 9600);
  EXPECT_EQ(p.core.config.user_br, 0);
  EXPECT_EQ(baud_mark(), "9600");
}

// A typed frame is outstanding until its reply: leaving the page at once must not start a
// poll that the reply would answer, or the unit reply half-duplex into a new frame.
TEST_F(TerminalMode, PendingReplyIsDroppedOnF1AndNoPollTakesIt) {
  start_on_terminal_page();
  type("<2/ET_\r");
  key(keys::kF1);
  bool early_poll = false;
  run_until(vp.elapsed_us() + 20 * kSecond, [&] {
    // Whenever a new frame reaches the unit, every earlier one has been answered.
    if (peer().frames_received().size() > peer().replies_sent().size() + 1) early_poll = true;
    if (p.screens.unit_id_text[Unit::Switch] != std::string("SWU-880 SW_1.4")) early_poll = true;
  });
  EXPECT_FALSE(early_poll);
  const auto f = terminal_frames();
  ASSERT_GE(f.size(), 2u);
  EXPECT_EQ(f[0], "2/ET_");
  EXPECT_EQ(f[1], "1/PACOS_");
  EXPECT_EQ(p.screens.current_screen, Screen::Status);
  EXPECT_EQ(p.link.no_comm[Unit::Switch], 0);
}

TEST_F(TerminalMode, UnansweredLineAfterF1MarksNoUnitAndPollingResumes) {
  start_on_terminal_page();
  type("<9/ET_\r");
  key(keys::kF1);
  run_for(3 * kSecond);
  EXPECT_EQ(terminal_frames(), (std::vector<std::string>{"9/ET_"}));  // the polls wait
  run_for(20 * kSecond);
  for (Unit u : kUnits) EXPECT_NE(std::string(p.screens.unit_id_text[u]), "No Communication ");
  EXPECT_GT(terminal_frames().size(), 5u);
  EXPECT_EQ(text_at(2, 7, 16), "SWU-880 SW_1.4  ");
}

// Leaving the page with a frame outstanding: the new page's keys wait for its time-out, so a
// setting typed at once goes out after it and gets its own reply.
TEST_F(TerminalMode, SettingTypedRightAfterLeavingWaitsForTheTypedFrame) {
  start_on_terminal_page();
  type("<9/ET_\r");
  key(keys::kF1);
  vp.type_at(vp.elapsed_us() + kSecond / 10, " \r");  // ULS: A steps to B, sent
  run_for(3 * kSecond);
  EXPECT_EQ(terminal_frames(), (std::vector<std::string>{"9/ET_"}));
  EXPECT_EQ(p.link.key_lock, 1);
  run_for(15 * kSecond);
  const auto f = terminal_frames();
  ASSERT_GE(f.size(), 2u);
  EXPECT_EQ(f[1], "1/ULS_B");
  EXPECT_EQ(equipment().switch_unit().uplink_on_a, false);
  EXPECT_EQ(text_at(7, 4, 7), "ULS = B");
}

TEST_F(TerminalMode, RateConfirmedAfterLeavingThePageStillMovesThePort) {
  start_on_terminal_page();
  key(keys::kAltB);
  key(keys::kDown);
  type("\r");
  key(keys::kF1);
  run_for(30 * kSecond);
  EXPECT_EQ(p.screens.current_screen, Screen::Status);
  EXPECT_EQ(equipment().switch_unit().port.baud, 4800);
  EXPECT_EQ(vp.serial().line_settings().baud, 4800);
  EXPECT_EQ(p.core.config.user_br, 1);
  EXPECT_EQ(p.link.no_comm[Unit::Switch], 0);
}

// ---- what the typing window shows between frames ----

TEST_F(TerminalMode, UnansweredFrameSaysNoReplyWhereTheReplyWouldBe) {
  start_on_terminal_page();
  equipment().switch_unit().silent = true;
  type("<1/et_\r");
  run_for(6 * kSecond);
  EXPECT_EQ(row(3).substr(0, 10), "   <1/ET_ ");
  EXPECT_EQ(row(4).substr(0, 14), "   (no reply) ");
  // The next line starts on a line of its own.
  type("<1/lm_");
  run_for(kSecond);
  EXPECT_EQ(row(5).substr(0, 10), "   <1/LM_ ");
}

TEST_F(TerminalMode, NextLineAfterAReplyStartsOnALineOfItsOwn) {
  start_on_terminal_page();
  type("<1/pacos_\r");
  run_for(2 * kSecond);
  EXPECT_EQ(row(5).substr(0, 5), "   ] ");
  type("<1/lm_\r");
  run_for(2 * kSecond);
  EXPECT_EQ(row(5).substr(0, 5), "   ] ");
  EXPECT_EQ(row(6).substr(0, 10), "   <1/LM_ ");
  EXPECT_EQ(row(7).substr(0, 12), "   >1/LM_EN ");
}

TEST_F(TerminalMode, LineBegunWhileTheReplyIsAwaitedStaysWholeBelowIt) {
  start_on_terminal_page();
  equipment().switch_unit().silent = true;
  type("<1/et_\r");
  run_for(kSecond);
  type("<1/l");
  run_for(6 * kSecond);
  EXPECT_EQ(row(4).substr(0, 14), "   (no reply) ");
  EXPECT_EQ(row(5).substr(0, 9), "   <1/L  ");
  equipment().switch_unit().silent = false;
  type("m_\r");
  run_for(2 * kSecond);
  EXPECT_EQ(without_fault_polls(terminal_frames()).back(), "1/LM_");
  EXPECT_EQ(row(5).substr(0, 10), "   <1/LM_ ");
  EXPECT_EQ(row(6).substr(0, 12), "   >1/LM_EN ");
}

TEST_F(TerminalMode, EscClosesAListWithoutSendingOrChangingAnything) {
  start_on_terminal_page();
  const std::string ini = read_file("zeltra.ini");
  key(keys::kAltB);
  key(keys::kDown);
  run_for(kSecond);
  EXPECT_EQ(baud_mark(), "4800");
  type("\x1b");
  run_for(kSecond);
  EXPECT_EQ(baud_mark(), "9600");
  EXPECT_FALSE(p.commands.terminal.baud_select_open);
  EXPECT_EQ(p.commands.field_edit_active, 0);
  key(keys::kAltP);
  key(keys::kDown);
  type("\x1b");
  run_for(kSecond);
  EXPECT_EQ(text_at(14, 66, 1), "X");  // even, as before
  EXPECT_TRUE(terminal_frames().empty());
  EXPECT_EQ(p.core.config.user_br, 0);
  EXPECT_EQ(p.core.config.user_ps, ParityIndex::Even7);
  EXPECT_EQ(vp.serial().line_settings().baud, 9600);
  EXPECT_EQ(read_file("zeltra.ini"), ini);
  // The page keys work again at once.
  key(keys::kF1);
  run_for(kSecond);
  EXPECT_EQ(p.screens.current_screen, Screen::Status);
}

TEST_F(TerminalMode, TypingWindowIsKeptAcrossPageChanges) {
  start_on_terminal_page();
  type("<1/pacos_\r");
  run_for(2 * kSecond);
  type("<1/l");
  const std::string before = row(4);
  for (int scan : {keys::kF1, keys::kF5, keys::kAltK}) {
    key(scan);
    run_for(5 * kSecond);
    key(scan == keys::kAltK ? keys::kAltX : keys::kF4);
    run_for(kSecond);
    ASSERT_EQ(p.screens.current_screen, Screen::Terminal);
    EXPECT_EQ(row(3).substr(0, 13), "   <1/PACOS_ ");
    EXPECT_EQ(row(4), before);
    if (scan == keys::kF1) {
      // The line begun before leaving is dropped: what is typed next starts below it.
      EXPECT_EQ(row(6).substr(0, 7), "   <1/L");
      type("<1/lm_\r");
      run_for(2 * kSecond);
      EXPECT_EQ(row(7).substr(0, 10), "   <1/LM_ ");
    }
  }
}

}  // namespace
}  // namespace zeltra::integration
