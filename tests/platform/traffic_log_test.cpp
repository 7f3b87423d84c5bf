// The traffic log's file: appended, rotated at its size with one old file kept, and a
// writer that falls behind drops records instead of holding up the caller.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <thread>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/traffic_log.h"
#include "support/temp_dir.h"

namespace zeltra {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream f(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(f, line);) out.push_back(line);
  return out;
}

TrafficRecord frame(int n) {
  return TrafficRecord{1'798'107'302'000 + n, TrafficKind::Sent, "<1/F" + std::to_string(n) + "\r"};
}

// The number at the end of "... tx <1/F123\r".
int number_in(const std::string& line) {
  const std::size_t f = line.rfind("/F");
  return f == std::string::npos ? -1 : std::stoi(line.substr(f + 2));
}

TEST(TrafficLog, AppendsEveryRecordAsOneLine) {
  test::TempDir dir;
  std::ofstream("traffic.log") << "earlier line\n";
  {
    TrafficLog log("traffic.log");
    ASSERT_TRUE(log.is_open());
    log.add(frame(1));
    log.add(TrafficRecord{1'798'107'302'125, TrafficKind::Reply, ">1/ET_\r]"});
    log.flush();
    const auto lines = lines_of("traffic.log");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "earlier line");
    EXPECT_NE(lines[1].find(".001 tx <1/F1\\r"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(".125 rx >1/ET_\\r]"), std::string::npos) << lines[2];
    log.add(frame(2));
  }
  // Closing writes what was still queued.
  EXPECT_EQ(lines_of("traffic.log").size(), 4u);
}

TEST(TrafficLog, RotatesAtItsSizeKeepingOneOldFile) {
  test::TempDir dir;
  constexpr std::size_t kLimit = 2000;
  int n = 0;
  {
    TrafficLog log("traffic.log", kLimit);
    // Enough for several rotations, in batches so that the writer sees them apart.
    for (int batch = 0; batch < 20; ++batch) {
      for (int i = 0; i < 10; ++i) log.add(frame(++n));
      log.flush();
    }
  }
  ASSERT_TRUE(fs::exists("traffic.log.1"));
  EXPECT_FALSE(fs::exists("traffic.log.2"));
  EXPECT_LE(fs::file_size("traffic.log"), kLimit);
  EXPECT_LE(fs::file_size("traffic.log.1"), kLimit);
  EXPECT_GT(fs::file_size("traffic.log.1"), kLimit / 2);
  // The old file ends where the new one begins, and the new one ends with the last record.
  const auto old_lines = lines_of("traffic.log.1");
  const auto new_lines = lines_of("traffic.log");
  ASSERT_FALSE(old_lines.empty());
  ASSERT_FALSE(new_lines.empty());
  EXPECT_EQ(number_in(old_lines.back()) + 1, number_in(new_lines.front()));
  EXPECT_EQ(number_in(new_lines.back()), n);
}

TEST(TrafficLog, ExistingLogCountsTowardsItsSize) {
  test::TempDir dir;
  std::ofstream("traffic.log") << std::string(1990, 'x') << "\n";
  {
    TrafficLog log("traffic.log", 2000);
    log.add(frame(1));
  }
  EXPECT_EQ(fs::file_size("traffic.log.1"), 1991u);
  EXPECT_EQ(lines_of("traffic.log").size(), 1u);
}

TEST(TrafficLog, LogThatIsNotAPlainFileIsNeverRotatedAway) {
  test::TempDir dir;
  // A pipe stands in for a device such as /dev/null: past the size it must stay where it is.
  ASSERT_EQ(mkfifo("traffic.fifo", 0600), 0);
  const int reader = open("traffic.fifo", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETFL, 0);
  std::size_t got_bytes = 0;
  std::thread drain;
  {
    TrafficLog log("traffic.fifo", 200);
    ASSERT_TRUE(log.is_open());
    // Read only once the log holds the pipe open for writing: before that a read finds no
    // writer and ends at once, and the log would fill a pipe that nobody drains.
    drain = std::thread([&] {
      char buf[4096];
      ssize_t got;
      while ((got = read(reader, buf, sizeof buf)) > 0) got_bytes += static_cast<std::size_t>(got);
    });
    for (int i = 0; i < 50; ++i) log.add(frame(i));
    log.flush();
  }
  drain.join();
  close(reader);
  EXPECT_GT(got_bytes, 200u);
  EXPECT_TRUE(fs::is_fifo("traffic.fifo"));
  EXPECT_FALSE(fs::exists("traffic.fifo.1"));
}

TEST(TrafficLog, FileThatCannotBeOpenedSaysWhyAndTakesNothing) {
  test::TempDir dir;
  TrafficLog log("no-such-folder/traffic.log");
  EXPECT_FALSE(log.is_open());
  EXPECT_EQ(log.errno_at_open(), ENOENT);
  log.add(frame(1));
  log.flush();
  EXPECT_EQ(log.records_dropped(), 0u);
}

TEST(TrafficLog, WriterThatCannotKeepUpDropsRecordsAndSaysHowMany) {
  test::TempDir dir;
  // A pipe that nobody reads yet: the writer blocks in write() once it is full.
  ASSERT_EQ(mkfifo("traffic.fifo", 0600), 0);
  const int reader = open("traffic.fifo", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  auto log = std::make_unique<TrafficLog>("traffic.fifo");
  ASSERT_TRUE(log->is_open());
  // Far more than the pipe and the queue hold: add() comes back every time.
  const std::string reply(200, 'v');
  std::size_t added = 0;
  while (log->records_dropped() == 0) {
    log->add(TrafficRecord{1'798'107'302'000, TrafficKind::Reply, reply});
    ASSERT_LT(++added, 1'000'000u) << "nothing was dropped";
  }
  // Now the pipe is read: the writer catches up and says what it dropped.
  fcntl(reader, F_SETFL, 0);
  std::string text;
  std::thread drain([&] {
    char buf[65536];
    ssize_t got;
    while ((got = read(reader, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(got));
  });
  log->flush();
  EXPECT_GT(log->records_dropped(), 0u);
  log->add(frame(99));  // after the catching up: taken again
  log.reset();  // closes the pipe's writing end, which ends the drain
  drain.join();
  close(reader);
  EXPECT_NE(text.find(" records dropped: the log could not keep up"), std::string::npos);
  EXPECT_NE(text.find("<1/F99\\r"), std::string::npos);
}

}  // namespace
}  // namespace zeltra
