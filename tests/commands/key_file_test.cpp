// zeltra.key: created when missing, read within the table's bounds, written atomically.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "commands/key_macros.h"
#include "terminal_fixture.h"

namespace zeltra::test {
namespace {

// The text between the first two quotes is the macro, and everything outside them is ignored: x
// "A"B"C" gives A. Without a closing quote the text runs to the end of the line, less a trailing
// CR, and without any quote it is empty.
TEST(KeyFile, LineToMacro) {
  const struct {
    const char* line;
    const char* macro;
  } cases[] = {
      {"<Alt>0 -\t\"<1/ET_^M\"", "<1/ET_^M"},
      {"<Alt>0 -\t\"none\"\r", "none"},                   // written on DOS
      {"\"\"", ""},
      {"no quotes at all", ""},
      {"", ""},
      {"x \"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"", "ABCDEFGHIJKLMNOPQRS"},  // 19 at most
      {"x \"<1/ET_", "<1/ET_"},                           // no closing quote: to the end
      {"x \"<1/ET_\r", "<1/ET_"},
      {"x \"A\"B\"C\"", "A"},
  };
  for (const auto& c : cases) EXPECT_EQ(macro_of_key_line(c.line), c.macro) << c.line;
}

// The texts cover an empty macro, a one-character one and one of 19 characters, the longest that
// the line parser returns, so a save that shortens or skips a slot shows up.
TEST(KeyFile, RoundTrip) {
  TerminalFixture fx;
  const char* texts[] = {"<1/ET_^M", "", "none", "<2/PACOS_^M", "^M",
                         "ABCDEFGHIJKLMNOPQRS", "<1/BR_", "x", "<3/LM_LK^M", "none"};
  for (int i = 0; i < 10; ++i) std::strcpy(fx.p.commands.terminal.key_macros[i], texts[i]);
  save_key_macros(fx.p);
  // Every slot is overwritten before loading. Otherwise the comparison would pass on the texts
  // still in memory, even if the load did nothing.
  for (auto& m : fx.p.commands.terminal.key_macros) std::strcpy(m, "?");
  load_key_macros(fx.p);
  for (int i = 0; i < 10; ++i) EXPECT_STREQ(fx.p.commands.terminal.key_macros[i], texts[i]);
}

TEST(KeyFile, MissingFileIsCreatedWithTenNones) {
  TerminalFixture fx;
  // Loading alone must do both things: set the ten slots to none and write the file that says so.
  load_key_macros(fx.p);
  for (const auto& m : fx.p.commands.terminal.key_macros) EXPECT_STREQ(m, "none");
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += "<Alt>" + std::to_string(i) + " -\t\"none\"\n";
  EXPECT_EQ(file_text(kKeyFile), ten);
}

TEST(KeyFile, MalformedFilesStayWithinTheTable) {
  TerminalFixture fx;
  std::string text;
  for (int i = 0; i < 14; ++i) text += "\"L" + std::to_string(i) + "\"\n";
  // The four characters replaced are "L0" with its quotes. The newline behind them stays, so the
  // long text is still one line and L1 is still the second.
  text.replace(0, 4, "\"" + std::string(300, 'Q') + "\"");  // a line far past 49 characters
  std::ofstream(kKeyFile, std::ios::binary) << text;
  load_key_macros(fx.p);
  const auto& m = fx.p.commands.terminal.key_macros;
  EXPECT_EQ(std::string(m[0]), std::string(19, 'Q'));
  EXPECT_STREQ(m[1], "L1");
  EXPECT_STREQ(m[9], "L9");  // lines past the tenth are not read

  TerminalFixture short_file;
  std::ofstream(kKeyFile, std::ios::binary) << "no quotes\n\"<1/ET_^M\"\n";
  // Emptied first, so the check on slot 2, for which the file has no line, does not depend on what
  // the fixture left there.
  for (auto& slot : short_file.p.commands.terminal.key_macros) std::strcpy(slot, "");
  load_key_macros(short_file.p);
  EXPECT_STREQ(short_file.p.commands.terminal.key_macros[0], "");
  EXPECT_STREQ(short_file.p.commands.terminal.key_macros[1], "<1/ET_^M");
  EXPECT_STREQ(short_file.p.commands.terminal.key_macros[2], "");
}

TEST(KeyFile, UnreadableOrUncreatableFileEndsTheProgram) {
  {
    TerminalFixture fx;
    std::filesystem::create_directory(kKeyFile);  // there, but not a file that can be read
    try {
      load_key_macros(fx.p);
      // Reached only if the load returns, which it must not do when the file cannot be read.
      ADD_FAILURE() << "went on";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.status, 1);
    }
    EXPECT_TRUE(std::filesystem::is_directory(kKeyFile));
  }
  {
    TerminalFixture fx;
    // A working folder that has been removed: nothing can be created there.
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::create_directory("gone");
    std::filesystem::current_path("gone");
    // The full path is needed here, because a relative name would be looked up inside the folder
    // being removed.
    std::filesystem::remove(here / "gone");
    testing::internal::CaptureStderr();
    try {
      load_key_macros(fx.p);
      ADD_FAILURE() << "went on";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.status, 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: Cannot open ZELTRA.KEY for write\nNo such file or directory\n");
    // Goes back to a folder that exists, since whatever runs next in this process resolves
    // relative names from the working folder.
    std::filesystem::current_path(here);
  }
}

}  // namespace
}  // namespace zeltra::test
