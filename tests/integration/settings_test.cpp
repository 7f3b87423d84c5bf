// Operator settings end to end on the virtual platform: keys select and edit a field, Enter
// sends the setting, the equipment model takes it, and the page shows the confirmation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/keys.h"
#include "program_fixture.h"
#include "state/fields.h"

namespace zeltra::integration {
namespace {

class Settings : public ProgramOnTheLine {
 protected:
  // Keys a tenth of a second from now, then `seconds` of running.
  void type(std::string_view chars, int64_t seconds = 6) {
    vp.type_at(vp.elapsed_us() + kSecond / 10, chars);
    run_for(seconds * kSecond);
  }
  void key(int scan, int64_t seconds = 3) {
    vp.key_at(vp.elapsed_us() + kSecond / 10, scan);
    run_for(seconds * kSecond);
  }
  bool sent(const std::string& frame, std::size_t from = 0) {
    const auto f = frames(from);
    return std::find(f.begin(), f.end(), frame) != f.end();
  }
  int polls_answered_since(std::size_t mark) {
    return static_cast<int>(peer().replies_sent().size()) - static_cast<int>(mark);
  }
  sim::Transceiver& unit_a() { return equipment().transceiver(sim::UnitId::A); }
  std::string ini() { return read_file("zeltra.ini"); }
};

TEST_F(Settings, UcfOfUnitAOnTheStatusPageTurnsRfOff) {
  start(true);
  run_for(20 * kSecond);
  ASSERT_EQ(text_at(8, 35, 3), "ON ");
  key(keys::kHome, 1);
  type("\t6200.0\r");
  EXPECT_TRUE(sent("2/UCF_6200.0"));
  EXPECT_EQ(unit_a().ucf_tenths, 62000);
  EXPECT_EQ(unit_a().rf, sim::Rf::Off);
  EXPECT_EQ(text_at(7, 35, 6), "6200.0");
  EXPECT_EQ(colour_at(7, 35), p.core.colours.select_colour);
  EXPECT_EQ(text_at(8, 35, 3), "OFF");
  EXPECT_EQ(p.commands.field_edit_active, 0);
  // Polling goes on and keeps showing the new state.
  run_for(20 * kSecond);
  EXPECT_EQ(text_at(7, 35, 6), "6200.0");
  EXPECT_EQ(text_at(8, 35, 3), "OFF");
}

TEST_F(Settings, StatusSwitchUnitModeAndSingleTransceiverRf) {
  start(true);
  run_for(20 * kSecond);
  type("\x1b", 1);
  key(keys::kHome, 1);
  key(keys::kDown, 1);
  type(" \r");
  EXPECT_TRUE(sent("1/ULM_MAN"));
  EXPECT_FALSE(equipment().switch_unit().uplink_auto);
  EXPECT_EQ(text_at(8, 10, 4), "MAN ");
}

TEST_F(Settings, SingleTransceiverRfStepsAndIsSent) {
  start(false);
  run_for(20 * kSecond);
  key(keys::kHome, 1);
  key(keys::kDown, 1);
  type(" \r");
  EXPECT_TRUE(sent("1/RF_OFF"));
  EXPECT_EQ(unit_a().rf, sim::Rf::Off);
  EXPECT_EQ(text_at(8, 35, 3), "OFF");
}

TEST_F(Settings, PreselectProgrammedThenPolledAtOnce) {
  start(true);
  key(keys::kF2, 10);
  key(keys::kHome, 1);
  key(keys::kDown, 1);  // pre-select 2 of Unit A, empty in the model
  const std::size_t mark = frames().size();
  type(" \r", 2);
  EXPECT_TRUE(sent("2/PGM_2", mark));
  EXPECT_TRUE(unit_a().preselects[1].programmed);
  EXPECT_EQ(p.link.preselect_programmed[Unit::A][1], 1);
  EXPECT_EQ(text_at(13, 40, 4), "NO  ");
  // Unit A's pre-select poll follows the confirmation at once.
  const auto after = frames(mark);
  const auto pgm = std::find(after.begin(), after.end(), "2/PGM_2");
  ASSERT_NE(pgm, after.end());
  ASSERT_NE(pgm + 1, after.end());
  EXPECT_EQ(*(pgm + 1), "2/SEL_");
}

TEST_F(Settings, SinglePreselectClearOfAProgrammedOne) {
  start(false);
  unit_a().preselects[2] = sim::Preselect{true, 62000, 39750, 100, 0};
  key(keys::kF2, 10);
  key(keys::kHome, 1);
  key(keys::kDown, 1);
  key(keys::kDown, 1);
  type("  \r", 3);  // NO -> PROG -> CLR
  EXPECT_TRUE(sent("1/CPGM_3"));
  EXPECT_FALSE(unit_a().preselects[2].programmed);
  EXPECT_EQ(text_at(20, 40, 4), "NO  ");
}

TEST_F(Settings, CommUtilSettingsOfATransceiver) {
  start(true);
  key(keys::kF3, 15);
  ASSERT_EQ(text_at(19, 43, 3), "OFF");
  key(keys::kHome, 1);
  type("\t", 1);  // Unit A
  for (int i = 0; i < 7; ++i) key(keys::kDown, 1);  // " LFE = "
  type(" \r");
  EXPECT_TRUE(sent("2/LFE_ON"));
  EXPECT_TRUE(unit_a().lfe);
  EXPECT_EQ(text_at(19, 43, 3), "ON ");
  key(keys::kDown, 1);
  key(keys::kDown, 1);  // "CLNA = "
  type(" \r");
  EXPECT_TRUE(sent("2/CLNA_"));
  EXPECT_EQ(text_at(21, 43, 3), "NO ");
  // The polls that follow show the unit's state.
  run_for(20 * kSecond);
  EXPECT_EQ(text_at(19, 43, 3), "ON ");
}

TEST_F(Settings, SwitchBaudRateChangeTakesThePcPortAlong) {
  start(true);
  key(keys::kF3, 10);
  key(keys::kHome, 1);
  key(keys::kDown, 1);  // "Baud Rate = " showing 9600
  type(" \r");
  EXPECT_TRUE(sent("1/BR_19200"));
  EXPECT_EQ(equipment().switch_unit().port.baud, 19200);
  EXPECT_EQ(vp.serial().line_settings().baud, 19200);
  EXPECT_EQ(p.core.config.user_br, 6);
  EXPECT_EQ(p.core.config.baud_text, "19200");
  EXPECT_NE(ini().find("user_br = 6"), std::string::npos) << ini();
  // Polling goes on at the new rate.
  const std::size_t replies = peer().replies_sent().size();
  key(keys::kF1, 20);
  EXPECT_GT(polls_answered_since(replies), 10);
  EXPECT_EQ(p.link.no_comm[Unit::Switch], 0);
  EXPECT_EQ(text_at(7, 35, 6), "6175.0");
}

TEST_F(Settings, SingleParityChangeTakesThePcPortAlong) {
  start(false);
  key(keys::kF3, 10);
  key(keys::kHome, 1);
  key(keys::kDown, 1);
  key(keys::kDown, 1);  // "Parity    = " showing EV
  type(" \r");
  EXPECT_TRUE(sent("1/PS_OD"));
  EXPECT_EQ(unit_a().port.parity, Parity::Odd);
  const LineSettings line = vp.serial().line_settings();
  EXPECT_EQ(line.parity, Parity::Odd);
  EXPECT_EQ(line.data_bits, 7);
  EXPECT_EQ(line.stop_bits, 2);
  EXPECT_EQ(p.core.config.user_ps, ParityIndex::Odd7);
  EXPECT_NE(ini().find("user_ps = 1"), std::string::npos) << ini();
  const std::size_t replies = peer().replies_sent().size();
  key(keys::kF1, 20);
  EXPECT_GT(polls_answered_since(replies), 10);
  EXPECT_EQ(p.link.no_comm[Unit::A], 0);
}

TEST_F(Settings, SwitchAddressChangeMovesThePcsAddress) {
  start(true);
  key(keys::kF3, 10);
  key(keys::kHome, 1);
  type("5\r");
  EXPECT_TRUE(sent("1/ASR_5"));
  EXPECT_EQ(equipment().switch_unit().address, 5);
  EXPECT_EQ(p.core.config.user_addr, 5);
  EXPECT_NE(ini().find("user_addr = 5"), std::string::npos) << ini();
  const std::size_t mark = frames().size();
  key(keys::kF1, 20);
  const auto after = frames(mark);
  EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](const std::string& f) { return f.rfind("5/", 0) == 0; }));
  EXPECT_EQ(p.link.no_comm[Unit::Switch], 0);
  EXPECT_EQ(text_at(2, 7, 14), "SWU-880 SW_1.4");
}

TEST_F(Settings, TransceiverAddressInTheRedundantSetUpLeavesThePcsAddress) {
  start(true);
  key(keys::kF3, 10);
  key(keys::kHome, 1);
  type("\t9\r");
  EXPECT_TRUE(sent("1/ASA_9"));
  EXPECT_EQ(unit_a().address, 9);
  EXPECT_STREQ(comm_field(p, Unit::A, 0).value, "9");
  EXPECT_EQ(p.core.config.user_addr, 1);
  EXPECT_NE(ini().find("user_addr = 1"), std::string::npos);
}

TEST_F(Settings, AnErrorReplyIsRefusedNotTakenAsTheValue) {
  start(true);
  key(keys::kF3, 10);
  key(keys::kHome, 1);
  type("\t \r");  // Unit A's address made empty: the switch answers "?2"
  EXPECT_TRUE(sent("1/ASA_"));
  EXPECT_STREQ(comm_field(p, Unit::A, 0).value, "2");
  EXPECT_EQ(text_at(6, 44, 3), "2  ");
  EXPECT_EQ(unit_a().address, 2);
  EXPECT_EQ(p.core.config.user_addr, 1);
}

TEST_F(Settings, ALockedUnitRefusesWithLockAndAnOutOfRangeValueWithErr) {
  start(true);
  run_for(20 * kSecond);
  key(keys::kF3, 10);
  key(keys::kHome, 1);
  type("\t", 1);
  for (int i = 0; i < 4; ++i) key(keys::kDown, 1);  // "LOCK = "
  set_field_text(comm_field(p, Unit::A, 4), "EN");
  type(" \r");
  ASSERT_TRUE(sent("2/LM_LK"));
  EXPECT_TRUE(unit_a().locked);
  EXPECT_EQ(p.link.unit_locked[Unit::A], 1);

  key(keys::kF1, 20);
  key(keys::kHome, 1);
  const std::size_t mark = frames().size();
  type("\t6200.0\r");
  EXPECT_TRUE(sent("2/UCF_6200.0", mark));
  EXPECT_EQ(unit_a().ucf_tenths, 61750);
  EXPECT_STREQ(status_field(p, Unit::A, 0).value, "6175.0");
  EXPECT_EQ(text_at(7, 35, 7), "6175.0 ");

  unit_a().locked = false;
  p.link.unit_locked[Unit::A] = 0;
  type("9999.0\r");
  EXPECT_EQ(unit_a().ucf_tenths, 61750);
  EXPECT_EQ(text_at(7, 35, 7), "6175.0 ");
  EXPECT_EQ(p.commands.field_edit_active, 0);
  EXPECT_EQ(read_file("zeltra.flt").find("FLT"), std::string::npos);
}

TEST_F(Settings, EscSendsNothingAndPollingGoesOn) {
  start(true);
  run_for(20 * kSecond);
  key(keys::kHome, 1);
  const std::size_t mark = frames().size();
  type("\t62\x1b", 10);
  for (const auto& f : frames(mark)) EXPECT_EQ(f.find("UCF_"), std::string::npos) << f;
  EXPECT_EQ(text_at(7, 35, 7), "6175.0 ");
  EXPECT_EQ(p.commands.field_edit_active, 0);
  EXPECT_TRUE(sent("2/PACOS_", mark)) << "Unit A is polled again";
}

TEST_F(Settings, SteppingParityThenEscKeepsTheLink) {
  start(true);
  key(keys::kF3, 10);
  key(keys::kHome, 1);
  key(keys::kDown, 1);
  key(keys::kDown, 1);
  type(" \x1b", 1);  // EV -> OD, abandoned
  EXPECT_EQ(p.core.config.user_ps, ParityIndex::Even7);
  const std::size_t replies = peer().replies_sent().size();
  run_for(20 * kSecond);
  EXPECT_GT(polls_answered_since(replies), 10);
  EXPECT_EQ(p.link.no_comm[Unit::Switch], 0);
}

TEST_F(Settings, ALateRefusalAfterEscWritesNoFaultRecord) {
  start(true);
  run_for(20 * kSecond);
  unit_a().locked = true;
  key(keys::kHome, 1);
  // Enter and Esc at the moment Unit A's fault status has just been read: before, the
  // refusal that comes after the edit has ended was decoded as that poll's reply.
  bool done = false;
  run_until(vp.elapsed_us() + 30 * kSecond, [&] {
    if (done || p.link.command_outstanding || p.link.last_command_code != 8) return;
    done = true;
    vp.type_at(vp.elapsed_us(), "\t6200.0\r\x1b");
  });
  ASSERT_TRUE(done);
  EXPECT_TRUE(sent("2/UCF_6200.0"));
  const auto& replies = peer().replies_sent();
  EXPECT_TRUE(std::any_of(replies.begin(), replies.end(), [](const std::string& r) {
    return r.find("UCF_REFUSED: UNIT LOCKED") != std::string::npos;
  }));
  run_for(10 * kSecond);
  EXPECT_EQ(read_file("zeltra.flt").find("Unit A"), std::string::npos) << read_file("zeltra.flt");
  for (int row = 7; row <= 21; ++row) EXPECT_NE(text_at(row, 49, 3), "FLT") << "row " << row;
}

TEST_F(Settings, AcquireYesStartsTheProcedureInsteadOfASetting) {
  start(true);
  key(keys::kF3, 15);
  key(keys::kHome, 1);
  type("\t", 1);  // Unit A
  for (int i = 0; i < 3; ++i) key(keys::kDown, 1);  // "Acquire Comm? = "
  const std::size_t mark = frames().size();
  type(" \r", 10);
  const auto after = frames(mark);
  EXPECT_TRUE(sent("1/POLL_A", mark));
  for (const auto& f : after) EXPECT_NE(f, "2/") << "no empty setting frame";
  EXPECT_EQ(p.commands.field_edit_active, 0);
  EXPECT_EQ(p.commands.send_handled, 0);
  EXPECT_STREQ(comm_field(p, Unit::A, 3).value, "NO ");
}

TEST_F(Settings, AnOpenEditHoldsThePolls) {
  start(true);
  run_for(20 * kSecond);
  key(keys::kHome, 1);
  type("\t6", 1);  // an edit of Unit A's UCF, left open
  ASSERT_EQ(p.commands.edit_hold[Unit::A], 1);
  const std::size_t mark = frames().size();
  run_for(20 * kSecond);
  // At most the poll that was under way when the edit began.
  EXPECT_LE(frames(mark).size(), 1u);
  for (const auto& f : frames(mark)) EXPECT_NE(f.rfind("2/", 0), 0u) << f;
  type("\x1b", 10);
  EXPECT_TRUE(sent("2/PACOS_", mark)) << "Unit A is polled again after Esc";
}

TEST_F(Settings, ASettingThatIsNotAnsweredEndsTheEditAtItsTimeout) {
  start(true);
  run_for(20 * kSecond);
  unit_a().silent = true;
  key(keys::kHome, 1);
  type("\t6200.0\r", 1);
  EXPECT_EQ(p.commands.field_edit_active, 1);
  run_for(5 * kSecond);  // the short time-out is 2 s
  EXPECT_EQ(p.commands.field_edit_active, 0);
  EXPECT_EQ(p.link.command_outstanding, 0);
  EXPECT_STREQ(status_field(p, Unit::A, 0).value, "6175.0") << "the field shows its old value again";
  unit_a().silent = false;
  run_for(30 * kSecond);
  EXPECT_EQ(text_at(7, 35, 6), "6175.0") << "polling shows the unit's own value again";
}

// Enter again while the setting waits for its answer sends it again with a time-out of its
// own: the first countdown is cancelled, not left to count the same time-out down twice as
// fast.
TEST_F(Settings, EnterTwiceGivesTheSecondFrameItsWholeTimeout) {
  start(true);
  run_for(20 * kSecond);
  unit_a().silent = true;
  key(keys::kHome, 1);
  const int64_t first = vp.elapsed_us() + kSecond / 10;
  vp.type_at(first, "\t6200.0\r");
  run_until(first + 5 * kSecond, [&] { return vp.elapsed_us() > first && !vp.key_waiting(); });
  ASSERT_EQ(p.commands.field_edit_active, 1);
  const int64_t second = vp.elapsed_us() + kSecond / 2;
  vp.type_at(second, "\r");
  run_until(second + 10 * kSecond, [&] {
    return vp.elapsed_us() > second && p.commands.field_edit_active == 0;
  });
  // The short time-out is 36 ticks, about 2 s.
  EXPECT_GE(vp.elapsed_us() - second, 19 * kSecond / 10);
}

}  // namespace
}  // namespace zeltra::integration

namespace zeltra::integration {
namespace {

// A setting that gets no answer is not shown as taken: the field shows its old value again
// and row 28 says so until the next key, which does its own work too.
TEST_F(Settings, ASettingWithNoAnswerShowsTheOldValueAndNoAnswer) {
  start(true);
  run_for(20 * kSecond);
  ASSERT_EQ(text_at(7, 35, 6), "6175.0");
  key(keys::kHome, 1);
  vp.type_at(vp.elapsed_us() + kSecond / 10, "\t6200.0");
  run_for(kSecond);
  unit_a().silent = true;
  type("\r", 6);
  EXPECT_TRUE(sent("2/UCF_6200.0"));
  EXPECT_EQ(text_at(7, 35, 6), "6175.0");
  EXPECT_EQ(text_at(28, 1, 14), "NO ANSWER UCF ");
  EXPECT_EQ(colour_at(28, 1), p.core.colours.alarm_colour);
  EXPECT_EQ(p.commands.field_edit_active, 0);
  EXPECT_TRUE(p.screens.fault_log.records.empty());
  // Polling goes on; the message stays until a key, and the key moves the selection too.
  run_for(5 * kSecond);
  EXPECT_EQ(text_at(28, 1, 14), "NO ANSWER UCF ");
  key(keys::kDown, 1);
  EXPECT_EQ(text_at(28, 1, 80), std::string(80, ' '));
  EXPECT_EQ(p.screens.sel_entry, 1);
}

}  // namespace
}  // namespace zeltra::integration
