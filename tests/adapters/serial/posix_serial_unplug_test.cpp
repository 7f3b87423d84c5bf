#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/traffic_log.h"
#include "platform/traffic_tap.h"
#include "pty_pair.h"

namespace zeltra {
namespace {

using test::PtyPair;
using test::ScopedEnv;
using test::service_until;

// A USB adapter pulled and plugged back: the device behind the port's path goes away and a
// new one appears at the same path.
TEST(PosixSerialUnplug, SurvivesAndTalksAgain) {
  char tmpl[] = "/tmp/zeltra-unplug-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string link = dir + "/ttyUSB0";

  auto first = std::make_unique<PtyPair>();
  std::filesystem::create_symlink(first->slave_path(), link);
  ScopedEnv env("ZELTRA_COM3", link);

  auto s = test::make_service();
  ASSERT_EQ(s->open(2), serial_status::kOk) << s->open_failure_text();
  std::vector<uint8_t> got;
  s->install_receive_notification([&](int, uint8_t b) {
    got.push_back(b);
    return 0;
  });
  ASSERT_EQ(s->set_line_parameters({1200, Parity::Odd, 7, 2}), 0);

  first->close_master();  // unplugged
  ASSERT_TRUE(service_until(*s, [&] { return s->wait_fd() < 0; }));
  EXPECT_TRUE(s->is_open());
  const uint8_t lost[] = {'x', 'y'};
  s->write(lost, sizeof lost);  // dropped, no crash, no wait
  EXPECT_TRUE(s->transmitter_empty());
  EXPECT_EQ(s->read_byte(), serial_status::kEmpty);
  EXPECT_LT(s->next_tick_due_us(), INT64_MAX);  // the retry wakes the idle loop

  // Plugged back in: a new device at the same path.
  auto second = std::make_unique<PtyPair>();
  const std::string tmp_link = dir + "/new-link";
  std::filesystem::create_symlink(second->slave_path(), tmp_link);
  std::filesystem::rename(tmp_link, link);
  ASSERT_TRUE(service_until(*s, [&] { return s->wait_fd() >= 0; }, 5000));

  termios t = second->master_attr();
  EXPECT_EQ(cfgetospeed(&t), B1200);
  EXPECT_TRUE(t.c_cflag & PARODD);
  EXPECT_EQ(s->next_tick_due_us(), INT64_MAX);

  const uint8_t hello[] = {'h', 'i'};
  s->write(hello, sizeof hello);
  EXPECT_EQ(second->receive(2), "hi");
  second->send("]");
  ASSERT_TRUE(service_until(*s, [&] { return !got.empty(); }));
  EXPECT_EQ(s->read_byte(), ']');

  // Still exclusive after the reopen.
  auto other = test::make_service();
  EXPECT_EQ(other->open(2), serial_status::kNoFreeSlot);
  s->close();
  std::filesystem::remove_all(dir);
}

// The traffic log tells of the device going away and of the port opened again, each with
// its time, and the reason or the line settings.
TEST(PosixSerialUnplug, TheTrafficLogRecordsTheLossAndTheReopening) {
  char tmpl[] = "/tmp/zeltra-unplug-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string link = dir + "/ttyUSB0";
  auto first = std::make_unique<PtyPair>();
  std::filesystem::create_symlink(first->slave_path(), link);
  ScopedEnv env("ZELTRA_COM2", link);
  {
    auto service = test::make_service();
    SerialService& s = *service;
    TrafficLog log(dir + "/traffic.log");
    TrafficTap tap(log, [] { return int64_t{1'798'000'000'000}; });
    s.attach_tap(&tap);
    ASSERT_EQ(s.open(1), serial_status::kOk) << s.open_failure_text();
    ASSERT_EQ(s.set_line_parameters({4800, Parity::Even, 7, 2}), 0);
    first->close_master();
    ASSERT_TRUE(service_until(s, [&] { return s.wait_fd() < 0; }));
    auto second = std::make_unique<PtyPair>();
    std::filesystem::create_symlink(second->slave_path(), dir + "/new-link");
    std::filesystem::rename(dir + "/new-link", link);
    ASSERT_TRUE(service_until(s, [&] { return s.wait_fd() >= 0; }, 5000));
    s.close();
    s.attach_tap(nullptr);
  }
  std::ifstream in(dir + "/traffic.log");
  std::stringstream text;
  text << in.rdbuf();
  const std::string lines = text.str();
  const auto lost = lines.find(" -- lost COM2: ");
  const auto back = lines.find(" -- reopened COM2: 4800 7E2\n");
  EXPECT_NE(lost, std::string::npos) << lines;
  EXPECT_NE(back, std::string::npos) << lines;
  EXPECT_LT(lost, back) << lines;
  EXPECT_EQ(lines.rfind(" -- reopened "), back) << "one line for one reopening\n" << lines;
  EXPECT_EQ(lines.rfind(" -- lost "), lost) << lines;
  EXPECT_NE(lines.find("-- close"), std::string::npos) << lines;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zeltra
