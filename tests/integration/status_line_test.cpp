// The status line on row 30: the port and its device, the line settings as the program has
// set them, the state of the link, and the traffic log, on every page and after every change.
#include <gtest/gtest.h>

#include <string>

#include "commands/acquire.h"
#include "platform/keys.h"
#include "program_fixture.h"
#include "platform/traffic_log.h"
#include "screens/status_line.h"
#include "virtual/virtual_serial.h"

namespace zeltra::integration {
namespace {

class StatusLine : public ProgramOnTheLine {
 protected:
  std::string line() {
    std::string s = text_at(kStatusLineRow, 1, 80);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  // The colour of the first cell of `text` on the line.
  int colour_of(const std::string& text) {
    const std::string s = text_at(kStatusLineRow, 1, 80);
    const auto at = s.find(text);
    EXPECT_NE(at, std::string::npos) << text << " not in: " << s;
    return at == std::string::npos ? -1 : colour_at(kStatusLineRow, static_cast<int>(at) + 1);
  }
  void key(int scan) { vp.key_at(vp.elapsed_us(), scan); }
  void type(const char* chars) { vp.type_at(vp.elapsed_us(), chars); }
  // Runs for `us` and returns the clock's time when the program last took in a reply that
  // the equipment sent.
  std::string run_noting_last_reply(int64_t us) {
    std::string last;
    std::size_t replies = peer().replies_sent().size();
    run_until(vp.elapsed_us() + us, [&] {
      if (peer().replies_sent().size() != replies && p.core.reply_buffer[0] == '\0') {
        replies = peer().replies_sent().size();
        last = time_text(vp.now());
      }
    });
    return last;
  }
  int text_colour() const { return p.core.colours.text_colour; }
  int alarm_colour() const { return p.core.colours.alarm_colour; }
};

TEST_F(StatusLine, ShowsPortDeviceAndLineOnEveryPageButTheBanner) {
  vp.virtual_serial().set_device_path("/dev/serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0");
  start(true);
  run_for(5 * kSecond);
  const std::string expected =
      " COM1 ...FT232R_A1B2C3-if00-port0  9600 7E2  link up";
  EXPECT_EQ(line(), expected);
  EXPECT_EQ(colour_of("link up"), text_colour());
  for (int scan : {keys::kF2, keys::kF3, keys::kF4, keys::kAltK, keys::kAltX, keys::kF5,
                   keys::kF1}) {
    key(scan);
    run_for(kSecond);
    EXPECT_EQ(line(), expected) << "on page " << screen_code(p.screens.current_screen);
  }
}

TEST_F(StatusLine, LongDevicePathLosesItsStartAndNoControlByteIsShown) {
  EXPECT_EQ(status_device_text("/dev/pts/3"), "/dev/pts/3");
  const std::string long_path = "/dev/serial/by-id/usb-Prolific_PL2303-if00-port0";
  const std::string shown = status_device_text(long_path);
  EXPECT_EQ(shown.size(), kStatusDeviceWidth);
  EXPECT_EQ(shown.substr(0, 3), "...");
  EXPECT_EQ(long_path.substr(long_path.size() - 20), shown.substr(shown.size() - 20));
  // A path can hold anything: nothing in it reaches the screen as a control byte.
  EXPECT_EQ(status_device_text("/dev/tty\nS0\x1b"), "/dev/tty?S0?");
}

TEST_F(StatusLine, EveryUnitSilentGivesTheTimeOfTheLastReply) {
  start(true);
  const std::string last = run_noting_last_reply(10 * kSecond);
  ASSERT_EQ(line(), " COM1 /dev/ttyV0  9600 7E2  link up");
  vp.attach_peer(nullptr);
  run_for(30 * kSecond);
  EXPECT_EQ(line(), " COM1 /dev/ttyV0  9600 7E2  no reply since " + last);
  EXPECT_EQ(colour_of("no reply"), alarm_colour());
}

TEST_F(StatusLine, SingleSetUpSilentTransceiverIsEveryUnit) {
  start(false);
  const std::string last = run_noting_last_reply(10 * kSecond);
  EXPECT_EQ(line(), " COM1 /dev/ttyV0  9600 7E2  link up");
  equipment().transceiver(sim::UnitId::A).silent = true;
  run_for(20 * kSecond);
  EXPECT_EQ(line(), " COM1 /dev/ttyV0  9600 7E2  no reply since " + last);
  equipment().transceiver(sim::UnitId::A).silent = false;
  run_for(20 * kSecond);
  EXPECT_EQ(line(), " COM1 /dev/ttyV0  9600 7E2  link up");
}

TEST_F(StatusLine, OneUnitAnsweringIsLinkUp) {
  start(true);
  equipment().transceiver(sim::UnitId::A).silent = true;
  equipment().transceiver(sim::UnitId::B).silent = true;
  run_for(30 * kSecond);
  ASSERT_EQ(p.link.no_comm[Unit::A], 1);
  EXPECT_EQ(line(), " COM1 /dev/ttyV0  9600 7E2  link up");
}

TEST_F(StatusLine, NoReplyEverSaysSo) {
  start(true);
  vp.attach_peer(nullptr);
  run_for(30 * kSecond);
  EXPECT_EQ(line(), " COM1 /dev/ttyV0  9600 7E2  no reply yet");
  EXPECT_EQ(colour_of("no reply yet"), alarm_colour());
}

TEST_F(StatusLine, PortLostGivesTheTimeItWasNoticedUntilTheDeviceIsBack) {
  start(true);
  run_for(10 * kSecond);
  vp.virtual_serial().unplug(true);
  const std::string lost = " COM1 /dev/ttyV0  9600 7E2  port lost " + time_text(vp.now()) +
                           ", retrying";
  run_for(kSecond);
  EXPECT_EQ(line(), lost);
  EXPECT_EQ(colour_of("port lost"), alarm_colour());
  // It stays so on every page, the time of the loss unchanged.
  run_for(30 * kSecond);
  key(keys::kF4);
  run_for(kSecond);
  EXPECT_EQ(line(), lost);
  key(keys::kF1);
  vp.virtual_serial().unplug(false);
  run_for(20 * kSecond);
  EXPECT_EQ(line(), " COM1 /dev/ttyV0  9600 7E2  link up");
}

TEST_F(StatusLine, TrafficLogIsNamed) {
  ASSERT_NE(vp.log_traffic("traffic.log", TrafficLog::kRotateBytes), nullptr);
  start(false);
  run_for(5 * kSecond);
  EXPECT_EQ(line(), " COM1 /dev/ttyV0  9600 7E2  link up  log");
}

TEST_F(StatusLine, FollowsTheStartUpSettings) {
  start(true, 1, 6, 2);  // 19200, none, 8 data bits: the model does not answer there
  run_for(kSecond);
  EXPECT_EQ(line().substr(0, 28), " COM1 /dev/ttyV0  19200 8N2 ");
}

TEST_F(StatusLine, FollowsTheTerminalPageLists) {
  start(true);
  run_for(10 * kSecond);
  key(keys::kF4);
  run_for(kSecond);
  key(keys::kAltB);
  key(keys::kDown);  // 9600 -> 4800
  type("\r");
  run_for(2 * kSecond);
  EXPECT_EQ(line(), " COM1 /dev/ttyV0  4800 7E2  link up");
  key(keys::kAltP);
  key(keys::kUp);  // even -> none
  type("\r");
  run_for(2 * kSecond);
  EXPECT_EQ(line(), " COM1 /dev/ttyV0  4800 8N2  link up");
  key(keys::kAltP);
  key(keys::kUp);  // none -> odd
  type("\r");
  run_for(2 * kSecond);
  EXPECT_EQ(line(), " COM1 /dev/ttyV0  4800 7O2  link up");
}

TEST_F(StatusLine, FollowsTheAcquisition) {
  start(false, 1, 6, 1);  // the file says 19200 and odd; the unit runs 9600 even
  vp.key_at(vp.elapsed_us(), keys::kF3);
  run_for(2 * kSecond);
  EXPECT_EQ(line().substr(0, 28), " COM1 /dev/ttyV0  19200 7O2 ");
  while (p.link.command_outstanding) run_for(kSecond / 10);
  p.screens.sel_unit = Unit::A;
  acquire_single_unit(p);
  run_for(5 * kSecond);
  EXPECT_EQ(line(), " COM1 /dev/ttyV0  9600 7E2  link up");
}

}  // namespace
}  // namespace zeltra::integration
