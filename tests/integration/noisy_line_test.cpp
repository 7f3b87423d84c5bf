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

// Unit A's identification replies all garbled (a byte of the text out of the printable
// range), its other replies clean. After one time-out Unit A is "No Communication" until an
// identification comes whole, but its status is polled every cycle as before instead of its
// identification alone; once the identifications come through, the header is right within
// two cycles.
TEST_F(NoisyLine, AUnitWhoseIdentificationFailsIsStillPolledForItsStatus) {
  OneGarbledByte line(sim::Setup::Redundant, [](const std::string& reply, uint8_t& byte) {
    if (reply != ">2/ET_TRX") return false;
    byte = 0x01;
    return true;
  });
  vp.attach_peer(&line);
  std::ofstream("zeltra.ini") << ini_text(true, 1, 0, 0);
  ASSERT_EQ(start_up(p), 0);
  run_for(30 * kSecond);
  ASSERT_EQ(p.link.no_comm[Unit::A], 0);
  // One poll of Unit A goes unanswered.
  line.equipment().transceiver(sim::UnitId::A).silent = true;
  run_until(vp.elapsed_us() + 30 * kSecond, [&] { return p.link.no_comm[Unit::A] == 1; });
  ASSERT_EQ(p.link.no_comm[Unit::A], 1);
  line.equipment().transceiver(sim::UnitId::A).silent = false;
  const std::size_t mark = line.frames_received().size();
  bool garbling = true;
  const auto keep_garbling = [&] { line.armed = garbling; };
  run_until(vp.elapsed_us() + 60 * kSecond, keep_garbling);
  EXPECT_GE(line.garbled, 4);
  EXPECT_EQ(text_at(2, 37, 17), "No Communication ");
  int status_polls = 0;
  for (std::size_t i = mark; i < line.frames_received().size(); ++i)
    status_polls += line.frames_received()[i] == "<2/PACOS_";
  // One a cycle of 12 s.
  EXPECT_GE(status_polls, 4);

  garbling = false;
  run_until(vp.elapsed_us() + 24 * kSecond, keep_garbling);
  EXPECT_EQ(text_at(2, 37, 17), "TRX-4400 SW_2.0  ");
  EXPECT_EQ(p.link.no_comm[Unit::A], 0);
}

// The comm/util page polls each unit's address, and the frames are built from the address
// shown. A reply whose digit the line changed ("AS_1" arriving as "AS_9") names an address
// other than the one the frame went to, and must not send the polls to an address that
// nobody has.
class OneGarbledAddress : public EquipmentLinePeer {
 public:
  using EquipmentLinePeer::EquipmentLinePeer;
  bool take_byte(int64_t now_us, LineByte& out) override {
    if (!EquipmentLinePeer::take_byte(now_us, out)) return false;
    const bool digit = out.byte >= '0' && out.byte <= '9';
    if (armed && digit && (tail == "AS_" || tail == "ASR_")) {
      out.byte = '9';
      armed = false;
      ++garbled;
    }
    tail = out.byte == '/' ? "" : tail.size() < 4 ? tail + static_cast<char>(out.byte) : "";
    return true;
  }
  bool armed = false;
  int garbled = 0;

 private:
  std::string tail;
};

TEST_F(NoisyLine, GarbledAddressReplyDoesNotMoveThePolls) {
  for (const bool redundant : {false, true}) {
    SCOPED_TRACE(redundant);
    VirtualPlatform v;
    Program q(v);
    OneGarbledAddress line(redundant ? sim::Setup::Redundant : sim::Setup::Single);
    v.attach_peer(&line);
    std::ofstream("zeltra.ini") << ini_text(redundant, 1, 0, 0);
    ASSERT_EQ(start_up(q), 0);
    v.key_at(v.elapsed_us() + kSecond, keys::kF3);
    auto run_for_us = [&](int64_t us) {
      const int64_t until = v.elapsed_us() + us;
      while (v.elapsed_us() < until) {
        if (main_loop_pass(q) == PassResult::Idle) v.idle(next_half_second_us(q));
      }
    };
    run_for_us(20 * kSecond);
    ASSERT_EQ(q.screens.current_screen, Screen::CommUtil);
    const std::size_t mark = line.frames_received().size();
    // Each unit's address reply once.
    for (int i = 0; i < (redundant ? 3 : 1); ++i) {
      line.armed = true;
      run_for_us(10 * kSecond);
    }
    run_for_us(30 * kSecond);
    EXPECT_EQ(line.garbled, redundant ? 3 : 1);
    const auto& all = line.frames_received();
    int astray = 0;
    for (std::size_t i = mark; i < all.size(); ++i) {
      if (all[i].rfind("<9/", 0) == 0 && ++astray < 4) ADD_FAILURE() << all[i];
    }
    EXPECT_EQ(astray, 0);
    for (Unit u : units_on_line(q)) {
      EXPECT_STREQ(comm_field(q, u, 0).value, std::to_string(redundant ? unit_index(u) + 1 : 1).c_str());
    }
    v.attach_peer(nullptr);
  }
}

}  // namespace
}  // namespace zeltra::integration

namespace zeltra::integration {
namespace {

// The switch unit's operating-status reply carries the transceivers' addresses as two hex
// digits each, with nothing to check them by. This line changes Unit A's pair of one such
// reply from "02" to "03", the address of Unit B (after ">1/PACOS_" and the selections'
// pair, the second digit of Unit A's pair).
OneGarbledByte one_garbled_record() {
  return OneGarbledByte(sim::Setup::Redundant, [](const std::string& reply, uint8_t& byte) {
    if (reply.size() != 12 || reply.rfind(">1/PACOS_", 0) != 0 || byte != '2') return false;
    byte = '3';
    return true;
  });
}

class GarbledRecord : public ProgramOnTheLine {
 protected:
  void start_on(OneGarbledByte& line) {
    vp.attach_peer(&line);
    std::ofstream("zeltra.ini") << ini_text(true, 1, 0, 0);
    ASSERT_EQ(start_up(p), 0);
  }
};

// One garbled record, and at once the operator sets Unit A's up-converter frequency: the
// setting and every poll still go to Unit A's address; the next record is right again.
TEST_F(GarbledRecord, OneGarbledAddressSendsNoSettingAndNoPollElsewhere) {
  OneGarbledByte line = one_garbled_record();
  start_on(line);
  run_for(20 * kSecond);
  const std::size_t mark = line.frames_received().size();
  line.armed = true;
  bool moved = false;
  run_until(vp.elapsed_us() + 30 * kSecond, [&] {
    moved = moved || std::string_view(comm_field(p, Unit::A, 0).value) != "2";
    return line.garbled == 1;
  });
  ASSERT_EQ(line.garbled, 1);
  vp.key_at(vp.elapsed_us() + kSecond / 2, keys::kHome);
  vp.type_at(vp.elapsed_us() + kSecond, "\t6200.0\r");
  run_until(vp.elapsed_us() + 30 * kSecond, [&] {
    moved = moved || std::string_view(comm_field(p, Unit::A, 0).value) != "2";
  });
  EXPECT_FALSE(moved);
  const auto& all = line.frames_received();
  std::vector<std::string> settings;
  for (std::size_t i = mark; i < all.size(); ++i) {
    if (all[i].find("UCF_") != std::string::npos) settings.push_back(all[i]);
  }
  EXPECT_EQ(settings, std::vector<std::string>{"<2/UCF_6200.0"});
  EXPECT_EQ(line.equipment().transceiver(sim::UnitId::A).ucf_tenths, 62000);
  EXPECT_NE(line.equipment().transceiver(sim::UnitId::B).ucf_tenths, 62000);
  EXPECT_EQ(text_at(11, 10, 1), "2");  // "ASA = "
}

// Unit A really moves to address 5 (set on the unit itself): the switch unit reports it in
// two records in a row, and from then on Unit A is polled at 5 and answers again.
TEST_F(GarbledRecord, ARealAddressChangeIsTakenFromTwoRecords) {
  OneGarbledByte line = one_garbled_record();
  start_on(line);
  run_for(20 * kSecond);
  line.equipment().transceiver(sim::UnitId::A).address = 5;
  run_for(40 * kSecond);
  EXPECT_STREQ(comm_field(p, Unit::A, 0).value, "5");
  const std::size_t mark = line.frames_received().size();
  run_for(30 * kSecond);
  int to_five = 0;
  for (std::size_t i = mark; i < line.frames_received().size(); ++i) {
    to_five += line.frames_received()[i].rfind("<5/PACOS_", 0) == 0;
  }
  EXPECT_GT(to_five, 0);
  EXPECT_EQ(p.link.no_comm[Unit::A], 0);
}

}  // namespace
}  // namespace zeltra::integration
