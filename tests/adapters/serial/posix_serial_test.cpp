/*
 * Runs the serial service against a pseudo-terminal whose master plays the device at the far end.
 * The fixture opens port 0 on the slave and records each byte the service announces, apart from
 * the queue that read_byte() empties, so a test can tell a byte that arrived from one that was
 * kept. Nothing arrives by itself: received bytes, held-back output and countdowns move on while
 * service_until() runs the service. The last two tests do without the fixture and check the
 * service's timing on the real clock.
 */
#include <gtest/gtest.h>
#include <termios.h>

#include <climits>
#include <string>
#include <vector>

#include "adapters/posix_serial.h"
#include "platform/clock.h"
#include "pty_pair.h"

namespace zeltra {
namespace {

using test::PtyPair;
using test::ScopedEnv;
using test::service_until;

// The order of the members matters: env needs the slave's path, and the variable must be set
// before SetUp() opens the port.
class PosixSerialPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(serial->open(0), serial_status::kOk) << serial->open_failure_text();
    // Called for each arriving byte, even one the queue then drops. With 0 returned the byte still
    // goes to the queue, as BytesBothWays shows by reading the same reply from both.
    serial->install_receive_notification([this](int port, uint8_t b) {
      EXPECT_EQ(port, 0);
      notified.push_back(b);
      return 0;
    });
  }
  void write(const std::string& s) {
    serial->write(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  }
  // The value stays an int until it has been compared with kEmpty, so that no byte from 0x00 to
  // 0xff can be taken for the end.
  std::string drain() {
    std::string got;
    for (int b = serial->read_byte(); b != serial_status::kEmpty; b = serial->read_byte()) {
      got.push_back(static_cast<char>(b));
    }
    return got;
  }
  // n is the total since the test began, as notified is never cleared: a test that has seen 5
  // bytes and expects 3 more waits for 8.
  bool wait_notified(std::size_t n) {
    return service_until(*serial, [&] { return notified.size() >= n; });
  }

  PtyPair pty;
  ScopedEnv env{"ZELTRA_COM1", pty.slave_path()};
  std::unique_ptr<SerialService> serial = test::make_service();
  std::vector<uint8_t> notified;
};

TEST_F(PosixSerialPty, BytesBothWays) {
  EXPECT_TRUE(serial->is_open());
  EXPECT_GE(serial->wait_fd(), 0);
  write("<5/ET_\r");
  EXPECT_EQ(pty.receive(7), "<5/ET_\r");
  EXPECT_TRUE(service_until(*serial, [&] { return serial->transmitter_empty(); }));

  // Every byte value comes through untouched: no parity check, no translation.
  std::string reply = ">5/ET_12\r]";
  // The length is given because the text starts with a NUL. These are the bytes a terminal line
  // would otherwise act on: 0x11 and 0x13 are XON and XOFF, and 0xff is special when parity errors
  // are marked.
  reply += std::string("\x00\xff\x11\x13\n", 5);
  pty.send(reply);
  ASSERT_TRUE(wait_notified(reply.size()));
  EXPECT_EQ(std::string(notified.begin(), notified.end()), reply);
  EXPECT_EQ(drain(), reply);
  EXPECT_EQ(serial->read_byte(), serial_status::kEmpty);
}

TEST_F(PosixSerialPty, LineSettingsAsTheOtherEndSeesThem) {
  const struct {
    LineSettings s;
    speed_t speed;
  } cases[] = {
      {{9600, Parity::Even, 7, 2}, B9600},   {{1200, Parity::Odd, 7, 2}, B1200},
      {{19200, Parity::None, 8, 2}, B19200}, {{300, Parity::Odd, 7, 2}, B300},
      {{4800, Parity::Even, 7, 2}, B4800},
  };
  // Speed, stop bits and odd parity are read from the terminal itself; the number of data bits is
  // compared only through line_settings().
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s.baud);
    ASSERT_EQ(serial->set_line_parameters(c.s), serial_status::kOk);
    termios t = pty.master_attr();
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_EQ((t.c_cflag & PARODD) != 0, c.s.parity == Parity::Odd);
    EXPECT_EQ(serial->line_settings(), c.s);
  }
  // Parity alone (the pty reports EINVAL for it, which is no failure).
  ASSERT_EQ(serial->set_parity(Parity::Odd), serial_status::kOk);
  // The last case left even parity, so both this change and the one back to even are visible in
  // PARODD.
  EXPECT_TRUE(pty.master_attr().c_cflag & PARODD);
  ASSERT_EQ(serial->set_parity(Parity::Even), serial_status::kOk);
  EXPECT_FALSE(pty.master_attr().c_cflag & PARODD);
  // 2400 is not among the rates above, so it cannot be left over from a case.
  ASSERT_EQ(serial->set_baud_rate(2400), serial_status::kOk);
  termios t = pty.master_attr();
  EXPECT_EQ(cfgetospeed(&t), B2400);
}

TEST_F(PosixSerialPty, RefusedRateKeepsTheOldOne) {
  ASSERT_EQ(serial->set_line_parameters({1200, Parity::Odd, 7, 2}), 0);
  // Zero, a rate that is not a standard one, a negative and a huge one: each is refused, whether
  // set alone or with the other settings.
  for (long bad : {0L, 12345L, -1L, 1'000'000'000L}) {
    EXPECT_EQ(serial->set_baud_rate(bad), serial_status::kBadRate) << bad;
    // The parity and data bits passed here differ from those in force. Had they been applied
    // before the rate was refused, the checks for PARODD and the old settings below would fail.
    EXPECT_EQ(serial->set_line_parameters({bad, Parity::None, 8, 2}), serial_status::kBadRate);
  }
  termios t = pty.master_attr();
  EXPECT_EQ(cfgetospeed(&t), B1200);
  EXPECT_TRUE(t.c_cflag & PARODD);
  EXPECT_EQ(serial->line_settings(), (LineSettings{1200, Parity::Odd, 7, 2}));
}

TEST_F(PosixSerialPty, DiscardDropsWhatArrivesDuringAHalfDuplexSend) {
  // The order is that of a half-duplex send: discard and flush the input, hold the output while
  // the message is queued and RTS is raised, then release it.
  serial->receive_discard(true);
  serial->flush_receive();
  serial->transmit_hold(true);
  serial->flush_transmit();
  write("<1/PS_\r");
  serial->set_rts(true);  // no RTS on a pty: no harm either
  serial->transmit_hold(false);
  EXPECT_EQ(pty.receive(7), "<1/PS_\r");
  pty.send("<1/PS_\r");  // the echo of a two-wire line
  // Discarded bytes are still announced, which shows that the echo has come in. Discarding must
  // not end before that, or the echo would be queued as the reply.
  ASSERT_TRUE(wait_notified(7));
  ASSERT_TRUE(service_until(*serial, [&] { return serial->transmitter_empty(); }));
  serial->set_rts(false);
  serial->receive_discard(false);
  EXPECT_EQ(serial->read_byte(), serial_status::kEmpty);
  pty.send(">1/PS_EV\r]");
  // 7 bytes of echo and 10 of reply; only the reply is in the queue.
  ASSERT_TRUE(wait_notified(17));
  EXPECT_EQ(drain(), ">1/PS_EV\r]");
}

TEST_F(PosixSerialPty, HeldBytesStayUntilRelease) {
  serial->transmit_hold(true);
  write("ABC");
  EXPECT_EQ(pty.receive(3, 100), "");
  // Held bytes count as unsent, so a caller waiting for an empty transmitter would wait until the
  // hold ends.
  EXPECT_FALSE(serial->transmitter_empty());
  serial->transmit_hold(false);
  EXPECT_EQ(pty.receive(3), "ABC");
  // Flushed while held: never sent.
  serial->transmit_hold(true);
  write("XYZ");
  serial->flush_transmit();
  serial->transmit_hold(false);
  write("!");
  // Four bytes are asked for so that XYZ! would show in full if the flush had failed.
  EXPECT_EQ(pty.receive(4, 200), "!");
}

TEST_F(PosixSerialPty, ReceiveQueueKeeps175Bytes) {
  std::string flood;
  for (int i = 0; i < 300; ++i) flood.push_back(static_cast<char>('a' + i % 26));
  pty.send(flood);
  // All 300 bytes are announced although the queue cannot hold them, so this wait ends.
  ASSERT_TRUE(wait_notified(flood.size()));
  std::string got = drain();
  // A full queue keeps the oldest bytes and drops the newcomers, so what remains is the start of
  // the flood.
  EXPECT_EQ(got, flood.substr(0, SerialService::kQueueSize));
}

TEST_F(PosixSerialPty, FlushReceiveEmptiesTheQueue) {
  pty.send("stale");
  ASSERT_TRUE(wait_notified(5));
  serial->flush_receive();
  EXPECT_EQ(serial->read_byte(), serial_status::kEmpty);
  pty.send("new");
  ASSERT_TRUE(wait_notified(8));
  EXPECT_EQ(drain(), "new");
}

TEST_F(PosixSerialPty, LongWriteWaitsForRoomAndLosesNothing) {
  std::string big;
  // The repeating digits show a lost or swapped byte in the comparison at the end.
  for (int i = 0; i < 5000; ++i) big.push_back(static_cast<char>('0' + i % 10));
  // The master must be read while the service writes, or the pty fills up.
  std::string got;
  serial->transmit_hold(false);
  std::size_t done = 0;
  while (done < big.size()) {
    // Ten rounds of 500 bytes. A round may read back fewer than it wrote; the rest is collected
    // after the loop.
    std::size_t n = std::min<std::size_t>(500, big.size() - done);
    serial->write(reinterpret_cast<const uint8_t*>(big.data() + done), n);
    done += n;
    got += pty.receive(n, 50);
  }
  // What is still queued in the service leaves only while it is run, so this comes before the last
  // read. Its result is not checked, as the comparison would show anything missing.
  service_until(*serial, [&] { return serial->transmitter_empty(); });
  got += pty.receive(big.size() - got.size());
  EXPECT_EQ(got, big);
}

// No pause between the two: close() has to give up its own claims on the device before it returns,
// or this open would be refused.
TEST_F(PosixSerialPty, ClosedAndReopenedAtOnce) {
  serial->close();
  EXPECT_FALSE(serial->is_open());
  EXPECT_EQ(serial->wait_fd(), -1);
  EXPECT_EQ(serial->read_byte(), serial_status::kEmpty);
  ASSERT_EQ(serial->open(0), serial_status::kOk) << serial->open_failure_text();
  write("ok");
  EXPECT_EQ(pty.receive(2), "ok");
}

// The platform's idle returns at once while a key waits; the service's own pauses must
// still last their ticks and sleep rather than spin.
TEST(PosixSerialWaits, WaitTicksSleepsWhenThePlatformWaitReturnsAtOnce) {
  PtyPair pty;
  ScopedEnv env("ZELTRA_COM1", pty.slave_path());
  int idles = 0;
  // This idle function returns without sleeping, so the pause has to come from the service itself.
  auto s = make_posix_serial([&](int64_t) { ++idles; });
  ASSERT_EQ(s->open(0), serial_status::kOk);
  const int64_t t0 = monotonic_us();
  s->wait_ticks(4);
  const int64_t waited = monotonic_us() - t0;
  // At least three whole tick periods (the first tick may come at once).
  EXPECT_GE(waited, 3 * 1'000'000 / 18.2);
  // Four ticks take about 220 ms at 18.2 a second. A loop that spun would call idle thousands of
  // times in that span.
  EXPECT_LT(idles, 40);
}

TEST(PosixSerialWaits, CountdownOnTheRealClock) {
  auto s = test::make_service();
  // The service counts this variable down through the pointer, so it must live as long as the
  // countdown runs.
  int32_t count = 3;
  int fired = 0;
  s->start_countdown(&count, [&](int) { ++fired; });
  // INT64_MAX stands for nothing due. A running countdown gives an earlier time, and once it has
  // fired the value goes back.
  EXPECT_LT(s->next_tick_due_us(), INT64_MAX);
  ASSERT_TRUE(service_until(*s, [&] { return fired > 0; }));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(s->next_tick_due_us(), INT64_MAX);
}

}  // namespace
}  // namespace zeltra
