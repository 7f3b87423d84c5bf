// The files the program saves: through symbolic links, with the mode the umask gives, and
// the temporary files of killed saves removed at the next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "adapters/headless.h"
#include "core/startup.h"
#include "core_fixture.h"
#include "platform/atomic_file.h"
#include "screens/fault_log.h"

namespace zeltra::testing {
namespace {

namespace fs = std::filesystem;

// Gives the bare names, subfolders and links included, without descending. Comparing whole sets
// makes an unexpected leftover fail a test as surely as a missing file.
std::set<std::string> entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// stat follows symbolic links, so this is the mode of the file that holds the data. A failed stat
// is recorded as a test failure and yields 0, because st starts zeroed.
mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

class SavedFiles : public InTempDir {};

TEST_F(SavedFiles, SaveThroughASymbolicLinkReplacesItsTargetAndKeepsTheLink) {
  struct Case {
    const char* name;
    const char* link_to;  // the link's text
    const char* target;   // where the data must land
  } cases[] = {
      {"relative", "logs/real.flt", "logs/real.flt"},
      {"absolute", nullptr, "logs/abs.flt"},
      {"chain", "hop.flt", "logs/end.flt"},
      {"dangling", "logs/new.flt", "logs/new.flt"},
  };
  fs::create_directory("logs");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the link of the previous case, not its target; create_symlink would throw if the
    // name were still taken.
    fs::remove("zeltra.flt");
    // The absolute link has no fixed text, since the temporary folder is known only at run time;
    // its null link_to asks for the path to be built here.
    const std::string link = c.link_to != nullptr ? c.link_to : (dir_.path() / c.target).string();
    fs::create_symlink(link, "zeltra.flt");
    if (std::string(c.name) == "chain") fs::create_symlink("logs/end.flt", "hop.flt");
    // The dangling case leaves its target absent, so the save has to create logs/new.flt through
    // the link.
    if (std::string(c.name) != "dangling") write_file(c.target, "old\n");

    ASSERT_EQ(save_file_atomically("zeltra.flt", "new\n"), SaveResult::Ok);
    EXPECT_TRUE(fs::is_symlink("zeltra.flt"));
    EXPECT_EQ(fs::read_symlink("zeltra.flt").string(), link);
    EXPECT_EQ(read_file(c.target), "new\n");
    // The chain must resolve to its end: zeltra.flt points to hop.flt, that to logs/end.flt, and
    // logs/end.flt is expected.
    EXPECT_EQ(save_target("zeltra.flt"), c.link_to != nullptr ? std::string(c.target) : link);
    fs::remove("hop.flt");
  }
  // Nothing but the targets is left in the target's folder.
  EXPECT_EQ(entries("logs"),
            (std::set<std::string>{"real.flt", "abs.flt", "end.flt", "new.flt"}));
}

TEST_F(SavedFiles, SavedFilesFollowTheUmask) {
  for (mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}}) {
    SCOPED_TRACE(mask);
    const mode_t old = ::umask(mask);
    ASSERT_EQ(save_file_atomically("zeltra.ini", "x\n"), SaveResult::Ok);
    Console c;
    // The result is kept and asserted only after the old umask is back, because the umask belongs
    // to the whole process.
    const bool png = write_png(c, "screen.png");
    ::umask(old);
    // 022 gives 0644, 027 gives 0640 and 077 gives 0600. From the second pass on the file already
    // exists, so its earlier mode must not be carried over.
    EXPECT_EQ(mode_of("zeltra.ini"), 0666 & ~mask);
    ASSERT_TRUE(png);
    EXPECT_EQ(mode_of("screen.png"), 0666 & ~mask);
  }
}

TEST_F(SavedFiles, FailedSaveGivesTheSystemsReason) {
  fs::create_directory("zeltra.flt");
  const SaveStatus s = save_file_atomically("zeltra.flt", "x\n");
  EXPECT_EQ(s.result, SaveResult::CannotClose);
  EXPECT_EQ(s.error, EISDIR);
  // The folder stands alone, so the failed save has taken its own temporary file away.
  EXPECT_EQ(entries("."), std::set<std::string>{"zeltra.flt"});
}

TEST_F(SavedFiles, StaleTemporariesOfOurFilesAreRemovedAndNothingElse) {
  fs::create_directory("logs");
  // The link dangles, as logs/real.key is never written. Its temporary must still be found beside
  // the target, in logs, and not beside the link.
  fs::create_symlink("logs/real.key", "zeltra.key");
  // Each removed suffix has six letters or digits with a capital or a digit among them. "backup"
  // also has six letters but is all lower case, and it stays.
  for (const char* name : {"zeltra.flt.Ab12Cd", "zeltra.ini.zzzzzZ", "zeltra.flt.000000",
                           "logs/real.key.QwErTy",
                           // not ours: another pattern, a word, another file, a folder
                           "zeltra.flt.bad", "zeltra.flt.Ab12C", "zeltra.flt.Ab12Cde",
                           "zeltra.flt.Ab-12C", "zeltra.ini.backup", "other.flt.Ab12Cd",
                           "zeltra.flt", "zeltra.ini"}) {
    write_file(name, "x");
  }
  // Dir123 fits the pattern of a temporary, but a folder must be left alone.
  fs::create_directory("zeltra.ini.Dir123");
  for (const char* file : {"zeltra.ini", "zeltra.flt", "zeltra.key"}) remove_stale_temporaries(file);
  EXPECT_EQ(entries("."), (std::set<std::string>{"logs", "zeltra.key", "zeltra.flt.bad",
                                                 "zeltra.flt.Ab12C", "zeltra.flt.Ab12Cde",
                                                 "zeltra.flt.Ab-12C", "zeltra.ini.backup",
                                                 "other.flt.Ab12Cd",
                                                 "zeltra.flt", "zeltra.ini", "zeltra.ini.Dir123"}));
  EXPECT_TRUE(entries("logs").empty());
}

// A save killed half-way leaves its temporary file; the next start removes it.
TEST_F(SavedFiles, TemporaryOfAKilledSaveIsGoneAfterTheNextStart) {
  // About 8 MiB per save keeps the temporary file on disk long enough to be seen.
  std::string big;
  while (big.size() < (8u << 20)) big += "12/01/26\t08:00:01\tSWU\tXVA:  Input Power Unit A\n";
  std::string left;
  for (int attempt = 0; attempt < 20 && left.empty(); ++attempt) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop, so it cannot run the rest of the test; only SIGKILL ends
      // it.
      for (;;) save_file_atomically("zeltra.flt", big);
    }
    // Wait until a save is under way, then kill it there.
    for (int i = 0; i < 100000 && left.empty(); ++i) {
      for (const std::string& n : entries(".")) {
        if (n.rfind("zeltra.flt.", 0) == 0) left = n;
      }
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The save may have finished between the sighting and the kill, taking the name away. Checking
    // after waitpid means the child can no longer change the folder.
    if (!exists(left)) left.clear();
  }
  ASSERT_FALSE(left.empty()) << "no save was caught half-way";
  // The umask can be read only by setting it, hence the set and restore.
  EXPECT_EQ(mode_of(left), 0666 & ~[] { const mode_t m = ::umask(0); ::umask(m); return m; }());

  write_file("zeltra.ini", "redundant_flag = 1\nuser_addr = 1\ncom_port = 0\nuser_br = 0\n"
                           "user_ps = 0\ndisplay_type = 0\n");
  VirtualPlatform vp;
  auto p = std::make_unique<Program>(vp);
  ASSERT_EQ(start_up(*p), 0);
  EXPECT_FALSE(exists(left));
  // A missed attempt can leave a temporary under another name than left, so the whole folder is
  // checked.
  for (const std::string& n : entries(".")) EXPECT_EQ(n.rfind("zeltra.flt.", 0), std::string::npos) << n;
}

TEST_F(SavedFiles, FaultLogThatIsAFolderEndsWithItsMessageAndTheReason) {
  fs::create_directory("zeltra.flt");
  VirtualPlatform vp;
  auto p = std::make_unique<Program>(vp);
  ::testing::internal::CaptureStderr();
  // The fatal end arrives as a ProgramExit exception, which lets the test go on to read the error
  // stream.
  EXPECT_THROW(load_fault_log(*p), ProgramExit);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "ERROR: Cannot close ZELTRA.FLT\nIs a directory\n");
}

}  // namespace
}  // namespace zeltra::testing
