#include "link/frames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "link_fixture.h"
#include "platform/serial_peer.h"
#include "state/fields.h"

namespace zeltra {
namespace {

using test::LinkFixture;

void set_addresses(Program& p, const char* sw, const char* a, const char* b) {
  set_field_text(comm_field(p, Unit::Switch, 0), sw);
  set_field_text(comm_field(p, Unit::A, 0), a);
  set_field_text(comm_field(p, Unit::B, 0), b);
}

TEST(Frames, PollFrameBytes) {
  LinkFixture f;
  set_addresses(f.p, "1", "12", "3");
  send_command(f.p, Unit::A, "PACFS_", false);
  ASSERT_EQ(f.platform.frames().size(), 1u);
  const std::string expected = "\x3C\x31\x32\x2F\x50\x41\x43\x46\x53\x5F\x0D";
  EXPECT_EQ(f.platform.frames()[0], expected);
}

// The far end of the line: notes each byte of the PC's as it arrives, with whether the PC
// had RTS up when it started, and sends bytes at the times it is given, in the PC's line
// settings.
class LinePeer : public SerialPeer {
 public:
  struct Arrival {
    char byte;
    int64_t t_us;
    bool rts;
  };
  explicit LinePeer(VirtualSerial& pc) : pc_(pc) {}
  void byte_from_pc(const LineByte& b, int64_t t_us) override {
    arrivals.push_back({static_cast<char>(b.byte), t_us, b.rts});
  }
  int64_t next_send_us() const override {
    return sends.empty() ? INT64_MAX : sends.front().first;
  }
  bool take_byte(int64_t now_us, LineByte& out) override {
    if (sends.empty() || sends.front().first > now_us) return false;
    out = LineByte{sends.front().second, pc_.line_settings()};
    sends.pop_front();
    return true;
  }
  std::vector<Arrival> arrivals;
  std::deque<std::pair<int64_t, uint8_t>> sends;

 private:
  VirtualSerial& pc_;
};

TEST(Frames, TransmissionStepsInOrderAndIdlesWhileSending) {
  // A key that waits unread (the keyboard is locked while a poll goes out) must not turn
  // the wait for the transmitter into a spin, nor cut it short.
  for (const bool key_waiting : {false, true}) {
    SCOPED_TRACE(key_waiting ? "key waiting" : "no key");
    LinkFixture f;
    VirtualSerial& line = f.platform.virtual_serial();
    LinePeer peer(line);
    f.platform.attach_peer(&peer);
    set_addresses(f.p, "5", "6", "7");
    const int64_t byte_us = VirtualSerial::byte_time_us(line.line_settings().baud);
    peer.sends.push_back({0, 'Z'});  // waits in the receive queue: the frame's flush takes it
    f.platform.run_to(10'000);
    line.set_rts(false);  // as the frame before left it
    if (key_waiting) f.platform.type('k');
    const int64_t start = f.platform.elapsed_us();
    peer.sends.push_back({start + 3 * byte_us, 'M'});  // comes back while the frame goes out
    f.platform.idles = 0;
    send_command(f.p, Unit::Switch, "ET_", true);
    const int64_t sent = f.platform.elapsed_us();

    ASSERT_EQ(f.platform.frames(), std::vector<std::string>{"<5/ET_\r"});
    ASSERT_EQ(peer.arrivals.size(), 7u);
    for (std::size_t i = 0; i < peer.arrivals.size(); ++i) {
      // Held until RTS was up, then sent whole, byte after byte.
      EXPECT_EQ(peer.arrivals[i].byte, "<5/ET_\r"[i]) << i;
      EXPECT_TRUE(peer.arrivals[i].rts) << i;
      if (i > 0) {
        EXPECT_EQ(peer.arrivals[i].t_us - peer.arrivals[i - 1].t_us, byte_us) << i;
      }
    }
    // It returned once the last byte had left, having slept between looks.
    EXPECT_GE(sent, peer.arrivals.back().t_us);
    EXPECT_LT(sent, peer.arrivals.back().t_us + 2'000);
    EXPECT_GE(f.platform.idles, 1);
    EXPECT_LE(f.platform.idles, 2 * 7 + 2);
    EXPECT_EQ(f.platform.keys_left(), key_waiting ? 1u : 0u);
    // Then RTS down, the countdown of the reply started, and what comes in is kept again;
    // what came before and while the frame went out is gone.
    EXPECT_FALSE(line.rts());
    EXPECT_EQ(f.p.link.command_outstanding, 1);
    EXPECT_GT(f.p.link.reply_timer, 0);
    EXPECT_EQ(f.p.link.reply_countdown, 72);
    EXPECT_EQ(line.read_byte(), serial_status::kEmpty);
    peer.sends.push_back({sent, 'A'});
    f.platform.run_to(sent + 2 * byte_us);
    EXPECT_EQ(line.read_byte(), 'A');
    // The countdown runs out 72 ticks after the frame left.
    const int64_t tick_us = static_cast<int64_t>(1e6 / SerialTimers::kTicksPerSecond);
    f.platform.run_to(sent + 71 * tick_us - tick_us / 2);
    EXPECT_EQ(f.p.core.reply_timed_out, 0);
    f.platform.run_to(sent + 73 * tick_us);
    EXPECT_EQ(f.p.core.reply_timed_out, 1);
  }
}

// Flow held off for good (a remote port whose far end reads nothing): the wait for the
// transmitter gives up after twice the frame's time, and the reply's countdown then shows
// the unit as not answering, instead of the poll, the keys and SIGTERM waiting for ever.
TEST(Frames, AHeldOffTransmitterEndsTheWaitAndTheReplyTimesOut) {
  LinkFixture f;
  VirtualSerial& line = f.platform.virtual_serial();
  set_addresses(f.p, "5", "6", "7");
  line.hold_output(true);
  const int64_t start = f.platform.elapsed_us();
  send_command(f.p, Unit::Switch, "ET_", true);
  const int64_t waited = f.platform.elapsed_us() - start;

  const int64_t limit = drain_limit_us(line.line_settings(), std::strlen("<5/ET_\r"));
  EXPECT_GE(waited, limit);
  EXPECT_LT(waited, limit + 2'000);
  EXPECT_LT(limit, 200'000);  // well inside the half-second poll slot
  EXPECT_FALSE(line.rts());
  EXPECT_GT(f.p.link.reply_timer, 0);
  const int64_t tick_us = static_cast<int64_t>(1e6 / SerialTimers::kTicksPerSecond);
  f.platform.run_to(f.platform.elapsed_us() + 73 * tick_us);
  EXPECT_EQ(f.p.core.reply_timed_out, 1);
}

TEST(Frames, StrayBytesCollectedBeforeAFrameAreNotGluedToItsReply) {
  LinkFixture f;
  set_addresses(f.p, "1", "2", "3");
  std::strcpy(f.p.core.reply_buffer, "A-?");
  f.p.core.reply_write_pos = 3;
  send_command(f.p, Unit::Switch, "ET_", true);
  EXPECT_STREQ(f.p.core.reply_buffer, "");
  EXPECT_EQ(f.p.core.reply_write_pos, 0u);
}

TEST(Frames, ReplyTimeoutTable) {
  struct Case {
    uint8_t long_timeout;
    uint8_t user_br;
    int32_t ticks;
  } cases[] = {{0, 0, 36}, {0, 3, 36}, {0, 4, 72}, {0, 5, 72}, {0, 6, 72},
               {1, 0, 72}, {1, 2, 72}, {1, 4, 126}, {1, 5, 126}, {1, 6, 126}};
  for (const Case& c : cases) {
    EXPECT_EQ(reply_timeout_ticks(c.long_timeout, c.user_br), c.ticks)
        << int(c.long_timeout) << " " << int(c.user_br);
  }
}

TEST(Frames, AddressChoiceWhileEditingTheAddressEntry) {
  struct Case {
    bool redundant;
    bool editing;
    int screen;
    int sel_entry;
    int sel_unit;
    int unit;  // frame for
    const char* address;
  } cases[] = {
      // no edit, or an edit elsewhere: own address
      {true, false, 3, 0, 0, 0, "1"},
      {true, true, 1, 0, 0, 0, "1"},
      {true, true, 3, 1, 0, 0, "1"},
      // switch unit: the pre-edit text
      {true, true, 3, 0, 0, 0, "99"},
      {false, true, 3, 0, 0, 0, "99"},
      {true, true, 3, 0, 1, 0, "1"},
      // redundant transceivers: the switch unit's address when their own entry is edited
      {true, true, 3, 0, 1, 1, "1"},
      {true, true, 3, 0, 2, 1, "2"},
      {true, true, 3, 0, 2, 2, "1"},
      {true, true, 3, 0, 0, 2, "3"},
      // single: Unit A always the pre-edit text
      {false, true, 3, 0, 0, 1, "99"},
      {false, true, 3, 0, 1, 1, "99"},
      {false, true, 3, 0, 2, 1, "99"},
      {false, false, 3, 0, 1, 1, "2"},
  };
  for (const Case& c : cases) {
    LinkFixture f(c.redundant);
    set_addresses(f.p, "1", "2", "3");
    std::strcpy(f.p.commands.saved_field_text, "99");
    f.p.commands.field_edit_active = c.editing;
    f.p.screens.current_screen = screen_of_code(c.screen);
    f.p.screens.sel_entry = c.sel_entry;
    f.p.screens.sel_unit = unit_no(c.sel_unit);
    begin_frame(f.p, unit_no(c.unit));
    EXPECT_EQ(std::string(f.p.link.tx_buffer), std::string("<") + c.address + "/")
        << "redundant " << c.redundant << " unit " << c.unit << " sel_unit " << c.sel_unit
        << " screen " << c.screen << " entry " << c.sel_entry;
  }
}

TEST(Frames, OverlongFrameTextStaysInsideTheBuffer) {
  LinkFixture f;
  set_addresses(f.p, "1", "2", "3");
  begin_frame(f.p, Unit::Switch);
  append_frame_text(f.p, std::string(500, 'Z'));
  EXPECT_EQ(std::strlen(f.p.link.tx_buffer), kTxBufferSize - 1);
}

}  // namespace
}  // namespace zeltra
