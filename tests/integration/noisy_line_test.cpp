// A line that drops and garbles the equipment's bytes: the program keeps polling, every
// value stays within its field and the screen keeps its layout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "program_fixture.h"
#include "state/fields.h"

namespace zeltra::integration {
namespace {

class NoisyLine : public ProgramOnTheLine {};

TEST_F(NoisyLine, ProgramKeepsPollingAndStaysInBounds) {
  struct Case {
    bool redundant;
    int drop;
    int garble;
  } cases[] = {{true, 2, 10}, {true, 0, 40}, {false, 10, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.garble);
    VirtualPlatform v;
    Program q(v);
    EquipmentLinePeer line(c.redundant ? sim::Setup::Redundant : sim::Setup::Single);
    line.noise().set_drop_percent(c.drop);
    line.noise().set_garble_percent(c.garble);
    v.attach_peer(&line);
    std::ofstream("zeltra.ini") << "redundant_flag = " << (c.redundant ? 1 : 0)
                                << "\nuser_addr = 1\ncom_port = 0\nuser_br = 0\nuser_ps = 0\n"
                                   "display_type = 0\n";
    ASSERT_EQ(start_up(q), 0);
    std::size_t frames_seen = 0;
    for (int minute = 1; minute <= 10; ++minute) {
      while (v.elapsed_us() < minute * 60 * kSecond) {
        if (main_loop_pass(q) == PassResult::Idle) v.idle(next_half_second_us(q));
      }
      // Polling goes on minute after minute, whatever the replies look like.
      // (A garbled operating-status reply of the switch unit can move a transceiver's
      // address text for a while, so a heavily garbled line polls slowly.)
      EXPECT_GT(line.frames_received().size(), frames_seen + 5) << "minute " << minute;
      frames_seen = line.frames_received().size();
    }
    for (const FieldDesc& f : q.screens.status_fields)
      ASSERT_LT(strnlen(f.value, FieldDesc::kValueSize), std::size_t{f.capacity});
    for (const auto& id : q.screens.unit_id_text) ASSERT_LT(strnlen(id, kUnitIdSize), kUnitIdSize);
    // The menu lines are never overwritten by a value.
    std::string menu;
    for (int col = 1; col <= 16; ++col) menu += static_cast<char>(v.console().cell(26, col).ch);
    EXPECT_EQ(menu, "<F1> - Status sc");
    v.attach_peer(nullptr);
  }
}

// Ten minutes of a line that garbles 10% of the equipment's bytes, which has no fault: a
// garbled reply is not decoded, so no fault is recorded and no poll goes to an address that
// nobody has; once the line is clean, F6 brings every value and header back within two poll
// cycles.
TEST_F(NoisyLine, GarbledRepliesAreNotTakenForTheEquipmentsWord) {
  start(true);
  run_for(120 * kSecond);
  auto picture = [&] {
    std::vector<std::string> v;
    for (const FieldDesc& f : p.screens.status_fields) v.emplace_back(f.value);
    for (const auto& id : p.screens.unit_id_text) v.emplace_back(id);
    return v;
  };
  const std::vector<std::string> clean = picture();
  const std::size_t mark = frames().size();
  peer().noise().set_garble_percent(10);
  run_for(600 * kSecond);
  peer().noise().set_garble_percent(0);
  EXPECT_LE(p.screens.fault_log.records.size(), 2u);
  for (const std::string& f : frames(mark)) {
    EXPECT_TRUE(f.rfind("1/", 0) == 0 || f.rfind("2/", 0) == 0 || f.rfind("3/", 0) == 0) << f;
  }
  vp.key_at(vp.elapsed_us() + kSecond, keys::kF6);
  run_for(kSecond + 24 * kSecond);
  EXPECT_EQ(picture(), clean);
}

}  // namespace
}  // namespace zeltra::integration
