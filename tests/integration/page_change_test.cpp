// Page changes while polls are outstanding or re-reads are pending.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/dispatcher.h"
#include "platform/keys.h"
#include "program_fixture.h"
#include "state/fields.h"

namespace zeltra::integration {
namespace {

class PageChange : public ProgramOnTheLine {};

TEST_F(PageChange, ReplyForAnotherPageIsDropped) {
  start(true);
  run_for(30 * kSecond);
  ASSERT_STREQ(status_field(p, Unit::A, 0).value, "6175.0");
  equipment().transceiver(sim::UnitId::A).ucf_tenths = 62000;
  // The operator goes to the comm/util page just after Unit A's operating status was asked.
  bool switched = false;
  run_until(vp.elapsed_us() + 30 * kSecond, [&] {
    if (switched || !p.link.command_outstanding || p.link.last_command_code != 6) return;
    switched = true;
    vp.key_at(vp.elapsed_us(), keys::kF3);
    dispatch_key(p);
  });
  ASSERT_TRUE(switched);
  EXPECT_EQ(p.screens.current_screen, Screen::CommUtil);
  EXPECT_STREQ(status_field(p, Unit::A, 0).value, "6175.0");
  for (int row = 1; row <= 30; ++row) EXPECT_EQ(text_at(row, 1, 80).find("6200.0"), std::string::npos);
  // Back on the status page the next poll brings the new value.
  vp.key_at(vp.elapsed_us() + kSecond, keys::kF1);
  run_for(40 * kSecond);
  EXPECT_EQ(text_at(7, 35, 6), "6200.0");
}

TEST_F(PageChange, RereadWaitsForTheStatusPageAndKeysStillWork) {
  start(true);
  run_for(30 * kSecond);
  const int64_t t = vp.elapsed_us() + kSecond / 10;
  vp.key_at(t, keys::kF6);
  vp.key_at(t, keys::kF5);  // at once
  run_until(t + 3 * kSecond, [] {});
  ASSERT_EQ(p.screens.current_screen, Screen::FaultLog);
  std::size_t mark = frames().size();
  run_for(5 * kSecond);
  // Only the fault watch polls here, at most once per unit.
  EXPECT_LE(frames().size(), mark + 3) << "no re-read is sent for a page that drops its replies";
  EXPECT_TRUE(without_fault_polls(frames(mark)).empty());
  EXPECT_EQ(p.link.fault_reread_request, 1);
  EXPECT_EQ(p.link.key_lock, 0);

  // Back on the status page the re-read runs first: switch unit, Unit B, Unit A.
  mark = frames().size();
  vp.key_at(vp.elapsed_us() + kSecond / 10, keys::kF1);
  run_for(3 * kSecond);
  const auto f = frames(mark);
  ASSERT_GE(f.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(f.begin(), f.begin() + 3),
            (std::vector<std::string>{"1/PACFS_", "3/PACFS_", "2/PACFS_"}));
  EXPECT_EQ(p.link.fault_reread_request, 0);

  // F7 on the fault-log page still ends the program.
  vp.key_at(vp.elapsed_us() + kSecond / 10, keys::kF5);
  vp.key_at(vp.elapsed_us() + kSecond, keys::kF7);
  EXPECT_EQ(run_until(vp.elapsed_us() + 10 * kSecond, [] {}), PassResult::Exit);
}

TEST_F(PageChange, F6AndF5ThenF7EndsTheWholeProgram) {
  std::ofstream("zeltra.ini") << "redundant_flag = 1\nuser_addr = 1\ncom_port = 0\nuser_br = 0\n"
                                 "user_ps = 0\ndisplay_type = 0\n";
  EquipmentLinePeer line(sim::Setup::Redundant);
  vp.attach_peer(&line);
  vp.key_at(60 * kSecond, keys::kF6);
  vp.key_at(60 * kSecond, keys::kF5);
  vp.key_at(70 * kSecond, keys::kF7);
  vp.stop_at(200 * kSecond);  // a safety net only: F7 must end it first
  EXPECT_EQ(run_program(p), 0);
  EXPECT_LT(vp.elapsed_us(), 80 * kSecond);
  EXPECT_EQ(p.screens.current_screen, Screen::FaultLog);
}

}  // namespace
}  // namespace zeltra::integration
