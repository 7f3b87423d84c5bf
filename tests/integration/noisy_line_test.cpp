// A line that drops and garbles the equipment's bytes: the program keeps polling, every
// value stays within its field and the screen keeps its layout.
#include <gtest/gtest.h>

#include <cstring>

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

}  // namespace
}  // namespace zeltra::integration
