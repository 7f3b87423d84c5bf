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

// The port's device behind a link in a folder of the test's own, as udev's
// /dev/serial/by-id names point at a USB adapter, and as socat's link= points at a
// pseudo-terminal.
class PosixSerialUnplug : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zeltra-unplug-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    link_ = dir_ + "/ttyUSB0";
    first_ = std::make_unique<PtyPair>();
    std::filesystem::create_symlink(first_->slave_path(), link_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The link made anew, as udev or a restarted bridge makes it: to `target`, in one step.
  void renew_link(const std::string& target) {
    const std::string tmp = dir_ + "/new-link";
    std::filesystem::create_symlink(target, tmp);
    std::filesystem::rename(tmp, link_);
  }
  // The far end of the first device closed, and the port seeing it gone.
  void unplug(SerialService& s) {
    first_->close_master();
    ASSERT_TRUE(service_until(s, [&] { return s.wait_fd() < 0; }));
  }

  std::string dir_;
  std::string link_;
  std::unique_ptr<PtyPair> first_;
};

// A USB adapter pulled and plugged back: the device behind the port's path goes away and a
// new one appears at the same path.
TEST_F(PosixSerialUnplug, SurvivesAndTalksAgain) {
  ScopedEnv env("ZELTRA_COM3", link_);
  auto s = test::make_service();
  ASSERT_EQ(s->open(2), serial_status::kOk) << s->open_failure_text();
  std::vector<uint8_t> got;
  s->install_receive_notification([&](int, uint8_t b) {
    got.push_back(b);
    return 0;
  });
  ASSERT_EQ(s->set_line_parameters({1200, Parity::Odd, 7, 2}), 0);

  unplug(*s);
  EXPECT_TRUE(s->is_open());
  const uint8_t lost[] = {'x', 'y'};
  s->write(lost, sizeof lost);  // dropped, no crash, no wait
  EXPECT_TRUE(s->transmitter_empty());
  EXPECT_EQ(s->read_byte(), serial_status::kEmpty);
  EXPECT_LT(s->next_tick_due_us(), INT64_MAX);  // the retry wakes the idle loop

  auto second = std::make_unique<PtyPair>();
  renew_link(second->slave_path());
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
}

// A pseudo-terminal whose far end closed is gone for good; the next one to take its number
// belongs to somebody else (another program's terminal), and the unchanged link leads there.
// The port keeps off it, and takes the link again once it is made anew.
TEST_F(PosixSerialUnplug, APseudoTerminalsNumberTakenByAnotherIsNotOpenedThroughTheOldLink) {
  ScopedEnv env("ZELTRA_COM1", link_);
  auto s = test::make_service();
  ASSERT_EQ(s->open(0), serial_status::kOk) << s->open_failure_text();
  const std::string number = first_->slave_path();
  unplug(*s);

  // The freed number goes to the lowest free slot first: take terminals until one gets it.
  std::vector<std::unique_ptr<PtyPair>> others;
  PtyPair* recycled = nullptr;
  for (int i = 0; i < 64 && recycled == nullptr; ++i) {
    others.push_back(std::make_unique<PtyPair>());
    if (others.back()->slave_path() == number) recycled = others.back().get();
  }
  if (recycled == nullptr) GTEST_SKIP() << number << " was taken by another program meanwhile";

  // Three retries' time: the port stays lost and nothing reaches the other terminal.
  EXPECT_FALSE(service_until(*s, [&] { return s->wait_fd() >= 0; }, 3000));
  const uint8_t poll[] = {'1', '/', 'E', 'T', '_'};
  s->write(poll, sizeof poll);
  EXPECT_EQ(recycled->receive(1, 200), "");

  renew_link(recycled->slave_path());
  ASSERT_TRUE(service_until(*s, [&] { return s->wait_fd() >= 0; }, 5000));
  s->write(poll, sizeof poll);
  EXPECT_EQ(recycled->receive(sizeof poll), "1/ET_");
  s->close();
}

// The traffic log tells of the device going away and of the port opened again, each with
// its time, and the reason or the line settings.
TEST_F(PosixSerialUnplug, TheTrafficLogRecordsTheLossAndTheReopening) {
  ScopedEnv env("ZELTRA_COM2", link_);
  {
    auto service = test::make_service();
    SerialService& s = *service;
    TrafficLog log(dir_ + "/traffic.log");
    TrafficTap tap(log, [] { return int64_t{1'798'000'000'000}; });
    s.attach_tap(&tap);
    ASSERT_EQ(s.open(1), serial_status::kOk) << s.open_failure_text();
    ASSERT_EQ(s.set_line_parameters({4800, Parity::Even, 7, 2}), 0);
    unplug(s);
    auto second = std::make_unique<PtyPair>();
    renew_link(second->slave_path());
    ASSERT_TRUE(service_until(s, [&] { return s.wait_fd() >= 0; }, 5000));
    s.close();
    s.attach_tap(nullptr);
  }
  std::ifstream in(dir_ + "/traffic.log");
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
}

}  // namespace
}  // namespace zeltra
