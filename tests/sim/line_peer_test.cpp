// The virtual-line peer, driven by a hand-made clock.
#include <gtest/gtest.h>

#include "sim/line_peer.h"
#include "sim_test_util.h"

namespace zeltra::sim {
namespace {

using testing::line;

// Sends a frame from the PC at 9600 baud, one character every 11 bit times from t0;
// returns the time the CR arrived.
int64_t send_frame(EquipmentLinePeer& peer, std::string_view frame, int64_t t0,
                   const LineSettings& at = line(9600, Parity::Even)) {
  const int64_t ch = EquipmentLinePeer::char_time_us(at.baud);
  int64_t t = t0;
  for (char c : frame) {
    // The clock moves before the byte is handed over, so each byte is stamped with the end of its
    // character time; the first arrives at t0 + ch.
    t += ch;
    peer.byte_from_pc(LineByte{static_cast<uint8_t>(c), at}, t);
  }
  return t;
}

// The two members run in parallel: starts[k] is when bytes[k] began to leave.
struct Received {
  std::string bytes;
  std::vector<int64_t> starts;
};

// Takes every byte the peer sends, at the times it wants to send them.
Received drain(EquipmentLinePeer& peer) {
  Received r;
  LineByte b;
  // INT64_MAX means that nothing is waiting to be sent.
  for (int64_t t = peer.next_send_us(); t != INT64_MAX; t = peer.next_send_us()) {
    EXPECT_FALSE(peer.take_byte(t - 1, b)) << "a byte must not leave early";
    if (!peer.take_byte(t, b)) {
      ADD_FAILURE() << "the due byte is not there";
      // Without this break a byte that is due but not delivered could keep the loop running for
      // ever.
      break;
    }
    r.bytes += static_cast<char>(b.byte);
    r.starts.push_back(t);
  }
  return r;
}

// Start times are worked out from k, not by adding up a rounded character time. At 9600 baud byte
// 20 starts 220,000,000 / 9600 = 22916 us after the first, while 20 steps of 1145 us would give
// 22900.
TEST(EquipmentLinePeer, ReplyStarts20msAfterTheCrAndIsPacedAtTheLineRate) {
  struct Row {
    long baud;
  } rows[] = {{300}, {1200}, {9600}, {19200}};
  for (const Row& row : rows) {
    EquipmentLinePeer peer;
    peer.equipment().switch_unit().port.baud = row.baud;
    const auto at = line(row.baud, Parity::Even);
    const int64_t cr = send_frame(peer, "<1/PACOS_\r", 1000, at);
    const Received r = drain(peer);
    // ASSERT, because front() below needs at least one byte.
    ASSERT_EQ(r.bytes, ">1/PACOS_0F02030000\r]");
    EXPECT_EQ(r.starts.front(), cr + 20000);
    // Byte k starts 11 k bit times after the first, without rounding drift.
    for (std::size_t k = 0; k < r.starts.size(); ++k)
      EXPECT_EQ(r.starts[k], cr + 20000 + static_cast<int64_t>(k) * 11'000'000 / row.baud);
  }
}

TEST(EquipmentLinePeer, BytesCarryTheReplySettingsEvenAcrossAChange) {
  EquipmentLinePeer peer;
  send_frame(peer, "<1/BR_4800\r", 0);
  LineByte b;
  const int64_t t = peer.next_send_us();
  // The first byte is taken by hand since drain() keeps no line settings.
  ASSERT_TRUE(peer.take_byte(t, b));
  EXPECT_EQ(b.settings.baud, 9600) << "the confirmation goes out at the old rate";
  const Received rest = drain(peer);
  // The rest holds one byte fewer than the reply, which is just the number of character times from
  // the first start to the last. Here 11 bytes remain: 121,000,000 / 9600 = 12604 us, about half
  // of what 4800 baud would take.
  EXPECT_EQ(rest.starts.back() - t, static_cast<int64_t>(rest.bytes.size()) * 11'000'000 / 9600);
  EXPECT_EQ(peer.equipment().line_settings().baud, 4800);
}

TEST(EquipmentLinePeer, FrameSentWhileTheUnitTalksIsLost) {
  EquipmentLinePeer peer;
  const int64_t cr = send_frame(peer, "<1/ET_\r", 0);
  EXPECT_TRUE(peer.busy(cr + 1));
  // A second frame right away, during the turnaround and the reply.
  send_frame(peer, "<1/LM_\r", cr + 5000);
  const Received r = drain(peer);
  EXPECT_EQ(r.bytes, ">1/ET_\r- SWU-880 SW_1.4\rA = TRX-4400 SW_2.0\rB = TRX-4400 SW_2.0\r]");
  ASSERT_EQ(peer.frames_received().size(), 1u);
  // Once the reply is out, the next frame is heard.
  const int64_t after = r.starts.back() + EquipmentLinePeer::char_time_us(9600) + 1;
  // One microsecond after the last byte has fully left, not merely started.
  EXPECT_FALSE(peer.busy(after));
  send_frame(peer, "<1/LM_\r", after);
  EXPECT_EQ(drain(peer).bytes, ">1/LM_EN\r]");
}

TEST(EquipmentLinePeer, KnobsThroughTheModel) {
  EquipmentLinePeer peer;
  peer.equipment().transceiver(UnitId::B).silent = true;
  int64_t t = send_frame(peer, "<3/ET_\r", 0);
  EXPECT_EQ(peer.next_send_us(), INT64_MAX);
  EXPECT_FALSE(peer.busy(t)) << "silence keeps the line free";
  peer.equipment().transceiver(UnitId::A).faults.set_fault(kTrxUl, true);
  // The line is free at t, so this frame can follow at once. Transceiver A shows its own uplink
  // fault in character 0 (8 + 2 = 0x0A).
  send_frame(peer, "<2/PACFS_\r", t);
  EXPECT_EQ(drain(peer).bytes, ">2/PACFS_\x0a\x08\x08\x08\x08\r]");
  ASSERT_EQ(peer.replies_sent().size(), 1u);
}

TEST(EquipmentLinePeer, NoiseIsDeterministicAndDropsOrGarblesTheShareAsked) {
  // Each run builds its own peer, so the noise starts from the same state and equal settings must
  // give equal output.
  auto run = [](int drop, int garble) {
    EquipmentLinePeer peer;
    peer.noise().set_drop_percent(drop);
    peer.noise().set_garble_percent(garble);
    std::string all;
    int64_t t = 0;
    for (int i = 0; i < 50; ++i) {
      send_frame(peer, "<2/SEL_\r", t);
      const Received r = drain(peer);
      all += r.bytes;
      // The 100 ms gap also covers reply bytes that were dropped at the end, whose times are
      // missing from starts.
      t = (r.starts.empty() ? t : r.starts.back()) + 100000;
    }
    return all;
  };
  const std::string clean = run(0, 0);
  EXPECT_EQ(run(30, 0), run(30, 0));
  const std::string dropped = run(30, 0);
  // Dropping 30 percent should leave about 70; the bounds allow 60 to 80.
  EXPECT_LT(dropped.size(), clean.size() * 8 / 10);
  EXPECT_GT(dropped.size(), clean.size() * 6 / 10);
  const std::string garbled = run(0, 100);
  // Equal length at full garbling means that the PC's frames got through intact and only reply
  // bytes were altered. The loop below also needs it to index both strings.
  ASSERT_EQ(garbled.size(), clean.size());
  for (std::size_t i = 0; i < clean.size(); ++i) ASSERT_NE(garbled[i], clean[i]);
}

}  // namespace
}  // namespace zeltra::sim
