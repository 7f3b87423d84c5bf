/*
 * Checks the simulated serial line between the program's port and a scripted peer, with all timing
 * in virtual microseconds. Bytes written to the port reach the peer's arrivals; bytes queued with
 * send_at() come back through the receive notification and then, if kept, through read_byte().
 * Nothing moves until a test lets virtual time run with idle(), which stops at events on the way,
 * so the tests call it in loops and can compare exact times. The last tests use a platform of
 * their own to check opening, closing and the order in which a tap sees the events.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/serial_tap.h"
#include "test_peers.h"
#include "virtual/virtual_platform.h"
#include "virtual/virtual_serial.h"

namespace zeltra {
namespace {

using testing_peers::ScriptedPeer;

// Both formats take 11 bits a byte: a start bit, two stop bits, and either 7 data bits with parity
// or 8 without. At 9600 baud that is 11 / 9600 s, rounded to 1,146 us.
const LineSettings k7E2{9600, Parity::Even, 7, 2};
const LineSettings k8N2{9600, Parity::None, 8, 2};

class VirtualLine : public ::testing::Test {
 protected:
  void SetUp() override {
    vp.attach_peer(&peer);
    ASSERT_EQ(serial.open(0), serial_status::kOk);
    // Called for each byte that arrives; the answer 0 lets the byte into the receive queue.
    serial.install_receive_notification([this](int port, uint8_t b) {
      notified.push_back(b);
      EXPECT_EQ(port, 0);
      return 0;
    });
  }
  std::string drain() {
    std::string got;
    // read_byte() returns an int so that kEmpty can be told from every byte value.
    for (int b = serial.read_byte(); b != serial_status::kEmpty; b = serial.read_byte()) {
      got.push_back(static_cast<char>(b));
    }
    return got;
  }
  // Lets virtual time run to t (idle returns at every event on the way).
  void run_to(int64_t t) {
    while (vp.elapsed_us() < t) vp.idle(t);
  }
  void write(const std::string& s) {
    serial.write(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  }

  VirtualPlatform vp;
  // Bound to the port inside vp, so vp must be declared first.
  SerialService& serial = vp.virtual_serial();
  ScriptedPeer peer;
  std::vector<uint8_t> notified;
};

TEST_F(VirtualLine, PcBytesLeaveOneByOneAtTheLineRate) {
  struct Case {
    LineSettings s;
    int64_t byte_us;
  };
  // 11 bit times, rounded to whole microseconds: at 300 baud 11 / 300 s is 36,666.7 us, hence
  // 36,667.
  const Case cases[] = {
      {{300, Parity::Even, 7, 2}, 36'667},
      {{1200, Parity::Odd, 7, 2}, 9'167},
      {{9600, Parity::None, 8, 2}, 1'146},
      {{19200, Parity::Even, 7, 2}, 573},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s.baud);
    peer.arrivals.clear();
    ASSERT_EQ(serial.set_line_parameters(c.s), 0);
    // The clock runs on from case to case, so times are measured from here.
    const int64_t t0 = vp.elapsed_us();
    write("<1/");
    EXPECT_FALSE(serial.transmitter_empty());
    while (!serial.transmitter_empty()) vp.idle(INT64_MAX);
    EXPECT_EQ(vp.elapsed_us(), t0 + 3 * c.byte_us);
    ASSERT_EQ(peer.arrivals.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(peer.arrivals[i].b.byte, static_cast<uint8_t>("<1/"[i]));
      EXPECT_EQ(peer.arrivals[i].b.settings, c.s);
      // A byte reaches the peer when its last bit has gone out: the first one byte time after the
      // write, the third after three.
      EXPECT_EQ(peer.arrivals[i].t_us, t0 + (i + 1) * c.byte_us);
    }
  }
  // This record is not cleared between cases, so it holds the frame once for each of the four
  // rates.
  EXPECT_EQ(vp.bytes_written(), "<1/<1/<1/<1/");
}

TEST_F(VirtualLine, PeerBytesArriveElevenBitTimesAfterTheyStart) {
  peer.send_at(10'000, 'A', {1200, Parity::Even, 7, 2});
  // Due at the same moment as the first, but the peer's line is busy until 19,167 us, so this byte
  // starts then and arrives at 28,334.
  peer.send_at(10'000, 'B', {1200, Parity::Even, 7, 2});
  while (notified.empty()) vp.idle(1'000'000);
  // The peer's 1200 baud sets the time, although the port was not set to that rate.
  EXPECT_EQ(vp.elapsed_us(), 10'000 + 9'167);
  EXPECT_EQ(drain(), "A");
  while (notified.size() < 2) vp.idle(1'000'000);
  EXPECT_EQ(vp.elapsed_us(), 10'000 + 2 * 9'167);
  EXPECT_EQ(drain(), "B");
}

TEST_F(VirtualLine, PeerBytesAreMaskedToSevenBitsWhenThePcRunsSevenDataBits) {
  const struct {
    LineSettings pc;
    uint8_t expected;
  } cases[] = {{k7E2, 0x41}, {{9600, Parity::Odd, 7, 2}, 0x41}, {k8N2, 0xC1}};
  for (const auto& c : cases) {
    ASSERT_EQ(serial.set_line_parameters(c.pc), 0);
    notified.clear();
    // The peer sends 8N2 in every case, so only the port's own data bits decide: 0xC1 & 0x7F is
    // 0x41, and with 8 bits the byte stays 0xC1.
    peer.send_at(vp.elapsed_us(), 0xC1, k8N2);
    run_to(vp.elapsed_us() + 10'000);
    ASSERT_EQ(notified.size(), 1u);
    // The notification gets the byte already masked, the same value that the queue holds.
    EXPECT_EQ(notified[0], c.expected);
    EXPECT_EQ(serial.read_byte(), c.expected);
  }
}

TEST_F(VirtualLine, DiscardDropsBytesButStillNotifies) {
  serial.receive_discard(true);
  for (char c : std::string("xyz")) peer.send_at(0, static_cast<uint8_t>(c), k7E2);
  run_to(100'000);
  // Three bytes need only 3 * 1,146 us, so all have arrived well before the 100,000 us are over.
  EXPECT_EQ(notified.size(), 3u);
  EXPECT_EQ(serial.read_byte(), serial_status::kEmpty);
  // Turning the discard off does not bring back the bytes dropped before.
  serial.receive_discard(false);
  peer.send_at(vp.elapsed_us(), 'k', k7E2);
  run_to(vp.elapsed_us() + 100'000);
  EXPECT_EQ(drain(), "k");
}

TEST_F(VirtualLine, ReceiveQueueKeepsAt175Bytes) {
  for (int i = 0; i < 300; ++i) peer.send_at(0, static_cast<uint8_t>('0' + i % 10), k7E2);
  while (notified.size() < 300) vp.idle(INT64_MAX);
  std::string got = drain();
  ASSERT_EQ(got.size(), SerialService::kQueueSize);
  // The queue still begins with the first bytes sent: on overflow the newcomers are lost, not the
  // oldest.
  EXPECT_EQ(got.substr(0, 12), "012345678901");
}

TEST_F(VirtualLine, NonZeroAnswerDropsTheByte) {
  // Replaces the fixture's notification, so notified stays empty in this test.
  serial.install_receive_notification([](int, uint8_t b) { return b == 'x' ? 1 : 0; });
  for (char c : std::string("axb")) peer.send_at(0, static_cast<uint8_t>(c), k7E2);
  run_to(100'000);
  EXPECT_EQ(drain(), "ab");
}

TEST_F(VirtualLine, HeldBytesWaitUntilRelease) {
  serial.transmit_hold(true);
  write("AB");
  run_to(50'000);
  EXPECT_TRUE(peer.arrivals.empty());
  EXPECT_FALSE(serial.transmitter_empty());
  // Drops the held "AB", so only "CD" can leave after the release.
  serial.flush_transmit();
  write("CD");
  serial.transmit_hold(false);
  const int64_t t0 = vp.elapsed_us();
  while (!serial.transmitter_empty()) vp.idle(INT64_MAX);
  ASSERT_EQ(peer.arrivals.size(), 2u);
  EXPECT_EQ(peer.arrivals[0].b.byte, 'C');
  // The time counts from the release, not from the write: the second byte arrives 2,292 us after
  // t0.
  EXPECT_EQ(peer.arrivals[1].t_us, t0 + 2 * 1'146);
}

TEST_F(VirtualLine, WriteBeyondTheQueueWaitsForRoom) {
  std::string big(400, 'q');
  write(big);
  while (!serial.transmitter_empty()) vp.idle(INT64_MAX);
  EXPECT_EQ(peer.arrivals.size(), 400u);
  // The same total as one unbroken transmission, so waiting for room leaves no gap on the line.
  EXPECT_EQ(vp.elapsed_us(), 400 * 1'146);
}

// The half-duplex send: an echoing peer's echoes of all but the last byte fall into the
// discard window, the last echo arrives after the transmitter is empty.
TEST_F(VirtualLine, EchoingPeerDuringAHalfDuplexSend) {
  peer.echo = true;
  serial.receive_discard(true);
  serial.flush_receive();
  // The hold keeps the frame back until RTS is up; released earlier, its first bytes could leave
  // before the line is turned to sending.
  serial.transmit_hold(true);
  serial.flush_transmit();
  write("<5/ET_\r");
  serial.set_rts(true);
  serial.transmit_hold(false);
  while (!serial.transmitter_empty()) vp.idle(INT64_MAX);
  // An echo comes back one byte time after its byte arrived. The sixth is therefore in at 7 *
  // 1,146 us, as the last byte leaves, and the seventh one byte time later, when discarding is
  // already off.
  EXPECT_EQ(vp.elapsed_us(), 7 * 1'146);
  serial.set_rts(false);
  serial.receive_discard(false);
  run_to(vp.elapsed_us() + 100'000);
  EXPECT_EQ(drain(), "\r");
  // The six discarded echoes were notified too.
  EXPECT_EQ(notified.size(), 7u);
  EXPECT_FALSE(vp.virtual_serial().rts());
}

TEST_F(VirtualLine, RefusedRatesKeepTheOldSettings) {
  ASSERT_EQ(serial.set_line_parameters({2400, Parity::Odd, 7, 2}), 0);
  for (long bad : {0L, -9600L, 12345L}) {
    EXPECT_EQ(serial.set_baud_rate(bad), serial_status::kBadRate) << bad;
    // A good parity beside a bad rate must not be taken over either; the check below still finds
    // Odd.
    EXPECT_EQ(serial.set_line_parameters({bad, Parity::Even, 7, 2}), serial_status::kBadRate);
  }
  EXPECT_EQ(serial.line_settings(), (LineSettings{2400, Parity::Odd, 7, 2}));
  EXPECT_EQ(serial.set_parity(Parity::None), 0);
  EXPECT_EQ(serial.line_settings().parity, Parity::None);
  EXPECT_EQ(serial.set_baud_rate(19200), 0);
  EXPECT_EQ(serial.line_settings().baud, 19200);
}

TEST(VirtualLineOpen, FailuresAsConfigured) {
  VirtualPlatform vp;
  VirtualSerial& vs = vp.virtual_serial();
  EXPECT_EQ(vs.open(4), serial_status::kPortRange);
  EXPECT_EQ(vs.open(-1), serial_status::kPortRange);
  // The failure stays set for later open() calls until it is cleared with status 0.
  vs.fail_open(serial_status::kNoDevice, "/dev/ttyS1: No such file or directory");
  EXPECT_EQ(vs.open(1), serial_status::kNoDevice);
  EXPECT_EQ(vs.open_failure_text(), "/dev/ttyS1: No such file or directory");
  EXPECT_FALSE(vs.is_open());
  vs.fail_open(0, "");
  EXPECT_EQ(vs.open(1), serial_status::kOk);
  EXPECT_EQ(vs.opened_port(), 1);
  // Opening raises RTS.
  EXPECT_TRUE(vs.rts());
}

TEST(VirtualLineOpen, ClosedPortDropsWritesAndPeerBytes) {
  VirtualPlatform vp;
  ScriptedPeer peer;
  vp.attach_peer(&peer);
  const uint8_t b = 'z';
  // The port has not been opened yet, so the byte is dropped and not kept for later.
  vp.serial().write(&b, 1);
  EXPECT_TRUE(vp.bytes_written().empty());
  peer.send_at(0, 'y', k7E2);
  // The peer's byte goes by while the port is closed; opening it afterwards finds nothing waiting.
  vp.idle(50'000);
  ASSERT_EQ(vp.serial().open(0), 0);
  EXPECT_EQ(vp.serial().read_byte(), serial_status::kEmpty);
}

// Writes down what the service tells it, one word per call.
class RecordingTap : public SerialTap {
 public:
  std::vector<std::string> seen;
  void opened(int com_index, int status, const LineSettings& s, bool) override {
    seen.push_back("open " + std::to_string(com_index) + " " + std::to_string(status) + " " +
                   std::to_string(s.baud));
  }
  void closed() override { seen.push_back("close"); }
  // Notes the settings reported with the call, its status, and whether they changed.
  void line_set(const LineSettings& s, int status, bool changed) override {
    seen.push_back("line " + std::to_string(s.baud) + " " + std::to_string(status) +
                   (changed ? " changed" : " same"));
  }
  void written(const uint8_t* data, std::size_t n) override {
    seen.push_back("tx " + std::string(reinterpret_cast<const char*>(data), n));
  }
  void received(uint8_t b) override { seen.push_back(std::string("rx ") + char(b)); }
};

// A tap sees every byte and every event of the port in order, with what open() and the line
// settings answered, including the failures; a reopening's own closing is not an event.
TEST(SerialTap, SeesTheBytesAndTheEventsInOrder) {
  VirtualPlatform vp;
  ScriptedPeer peer;
  vp.attach_peer(&peer);
  VirtualSerial& vs = vp.virtual_serial();
  RecordingTap tap;
  vs.attach_tap(&tap);
  EXPECT_EQ(vs.open(7), serial_status::kPortRange);
  ASSERT_EQ(vs.open(0), serial_status::kOk);
  // Opened again without a close(): the expected list has no "close" between the two openings.
  ASSERT_EQ(vs.open(1), serial_status::kOk);
  vs.set_baud_rate(9600);
  // The tap is told the rate still in force, 9600, together with the refusal, not the 1234 asked
  // for.
  EXPECT_EQ(vs.set_baud_rate(1234), serial_status::kBadRate);
  vs.set_baud_rate(4800);
  int kept = 0;
  // Counts the byte, then answers 0 through the comma operator.
  vs.install_receive_notification([&](int, uint8_t) { return ++kept, 0; });
  vs.receive_discard(true);  // a discarded byte is seen all the same
  peer.send_at(0, 'a', {4800, Parity::Even, 7, 2});
  while (kept < 1) vp.idle(INT64_MAX);
  vs.receive_discard(false);
  const std::string frame = "<1/ET_\r";
  // The tap gets the frame as a whole at the write, before virtual time moves on to send it.
  vs.write(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
  vs.close();
  vs.close();  // closing a closed port is no event
  // With the tap detached, the opening that follows must not appear in the list.
  vs.attach_tap(nullptr);
  vs.open(0);
  const std::vector<std::string> expected = {
      "open 7 -497 9600", "open 0 0 9600",        "open 1 0 9600",
      "line 9600 0 same", "line 9600 -500 same", "line 4800 0 changed",
      "rx a",             "tx <1/ET_\r",          "close"};
  EXPECT_EQ(tap.seen, expected);
}

}  // namespace
}  // namespace zeltra
