/*
 * Checks how settings pass between a Config and the text of the settings file, and how typed
 * set-up answers become values. Lines go one at a time into apply_settings_line, whose position
 * argument picks the field, and the changed Config is compared field by field.
 * settings_line_problem judges the same kind of line without a Config and returns words for the
 * user, while unreachable_setup_problem looks at a filled Config. The answer functions need no
 * file: they turn a typed string into a stored value, with a default for an empty answer.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"
#include "support/parity_names.h"

namespace zeltra {
namespace {

// Positions are counted from 1 in the order given. start is a copy, so lines build on each other
// while the caller's Config stays as it was.
Config read_lines(std::initializer_list<std::string> lines, Config start = {}) {
  int position = 1;
  for (const auto& l : lines) apply_settings_line(start, position++, l);
  return start;
}

TEST(SettingsFile, WrittenTextReadsBackToTheSameValues) {
  Config c;
  c.redundant_flag = 1;
  c.user_addr = 5;
  c.com_port = 1;
  c.user_br = 6;
  c.user_ps = ParityIndex::Odd7;
  c.display_type = 1;
  const std::string text = settings_file_text(c);
  // Parity is written as its index, 1 for Odd7. The rate is written only as user_br; baud_text has
  // no line of its own.
  EXPECT_EQ(text,
            "redundant_flag = 1\nuser_addr = 5\ncom_port = 1\nuser_br = 6\nuser_ps = 1\n"
            "display_type = 1\n");
  const Config r = read_lines({"redundant_flag = 1", "user_addr = 5", "com_port = 1",
                               "user_br = 6", "user_ps = 1", "display_type = 1"});
  EXPECT_EQ(r.redundant_flag, 1);
  EXPECT_EQ(r.user_addr, 5);
  EXPECT_EQ(r.com_port, 1);
  EXPECT_EQ(r.user_br, 6);
  // Derived while reading: index 6 brings back the text "19200".
  EXPECT_EQ(r.baud_text, "19200");
  EXPECT_EQ(r.user_ps, ParityIndex::Odd7);
  EXPECT_EQ(r.display_type, 1);
}

TEST(SettingsFile, LinesAreReadByPositionNotByKey) {
  // The line stands first, so it is taken for redundant_flag. The flag starts at 0, and the 2 must
  // neither be stored nor switch it on.
  const Config r = read_lines({"com_port = 2"});
  EXPECT_EQ(r.redundant_flag, 0);
}

struct LineCase {
  const char* name;
  int position;
  const char* line;
  int addr, com, br, ps, display;
  const char* baud;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// Start values that no rule produces by itself, so "kept" shows.
Config marked() {
  Config c;
  c.user_addr = 77;
  c.com_port = 2;
  c.user_br = 3;
  c.baud_text = "1200";
  c.user_ps = ParityIndex::Odd7;
  c.display_type = 1;
  return c;
}

class SettingsLine : public ::testing::TestWithParam<LineCase> {};

// The columns a line should not touch repeat the values of marked(), so a line that spills into
// another field fails as well.
TEST_P(SettingsLine, GivesTheValueOrKeepsTheEarlierOne) {
  const LineCase& k = GetParam();
  Config c = marked();
  apply_settings_line(c, k.position, k.line);
  EXPECT_EQ(c.user_addr, k.addr);
  EXPECT_EQ(c.com_port, k.com);
  EXPECT_EQ(c.user_br, k.br);
  EXPECT_EQ(c.baud_text, k.baud);
  EXPECT_EQ(c.user_ps, parity_no(k.ps));
  EXPECT_EQ(c.display_type, k.display);
}

// Without a value after " = " the address stays 77, but "x" is a value and reads as 0. Rate 257 is
// cut to 8 bits, 257 - 256 = 1, which gives "4800"; rate 9 is stored although it has no text, so
// "1200" stays. An unknown port or display type falls to 0, whereas an unknown parity keeps the
// earlier one.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsLine,
    ::testing::Values(
        LineCase{"addr17", 2, "user_addr = 17", 17, 2, 3, 1, 1, "1200"},
        LineCase{"addrNoEquals", 2, "user_addr 17", 77, 2, 3, 1, 1, "1200"},
        LineCase{"addrNothingAfterEquals", 2, "user_addr =", 77, 2, 3, 1, 1, "1200"},
        LineCase{"addrOneCharAfterEquals", 2, "user_addr = ", 77, 2, 3, 1, 1, "1200"},
        LineCase{"addrNotANumber", 2, "user_addr = x", 0, 2, 3, 1, 1, "1200"},
        LineCase{"com3", 3, "com_port = 3", 77, 3, 3, 1, 1, "1200"},
        LineCase{"comOther", 3, "com_port = 7", 77, 0, 3, 1, 1, "1200"},
        LineCase{"br9LeavesBaudText", 4, "user_br = 9", 77, 2, 9, 1, 1, "1200"},
        LineCase{"br300", 4, "user_br = 5", 77, 2, 5, 1, 1, "300"},
        LineCase{"brIn8Bits", 4, "user_br = 257", 77, 2, 1, 1, 1, "4800"},
        LineCase{"brNoEquals", 4, "user_br 5", 77, 2, 3, 1, 1, "1200"},
        LineCase{"psNone", 5, "user_ps = 2", 77, 2, 3, 2, 1, "1200"},
        LineCase{"psUnknownKeeps", 5, "user_ps = 7", 77, 2, 3, 1, 1, "1200"},
        LineCase{"displayOther", 6, "display_type = 2", 77, 2, 3, 1, 0, "1200"}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts from a fresh Config, not marked(), so no earlier rate text can hide that index 9 supplies
// none.
TEST(SettingsFile, MissingInitialBaudTextStaysEmptyForAnUnknownIndex) {
  const Config r = read_lines({"redundant_flag = 0", "user_addr = 1", "com_port = 0", "user_br = 9"});
  EXPECT_EQ(r.user_br, 9);
  EXPECT_EQ(r.baud_text, "");
}

struct AnswerCase {
  const char* answer;
  int expected;
};

TEST(SetupAnswers, EachQuestionMapsEveryInput) {
  // The first character decides: "12" counts as 1. Only an empty answer takes the default 1; an
  // unknown one gives 0.
  for (const AnswerCase& k : {AnswerCase{"", 1}, {"1", 1}, {"12", 1}, {"2", 0}, {"x", 0}})
    EXPECT_EQ(redundant_answer(k.answer), k.expected) << k.answer;
  // Leading blanks are skipped and reading stops at the first non-digit, so "  42x" is 42. Text
  // without a number gives 0, not the default 1.
  for (const AnswerCase& k : {AnswerCase{"", 1}, {"200", 200}, {"abc", 0}, {"  42x", 42}})
    EXPECT_EQ(address_answer(k.answer), k.expected) << k.answer;
  // Case is ignored and the value is the port number less one. "COM12" gives 1, the value of COM2.
  for (const AnswerCase& k :
       {AnswerCase{"", 0}, {"com3", 2}, {"COM12", 1}, {"COM4", 3}, {"COM1", 0}, {"x", 0}})
    EXPECT_EQ(com_port_answer(k.answer), k.expected) << k.answer;
  for (const AnswerCase& k :
       {AnswerCase{"", 0}, {"no", 2}, {"NONE", 2}, {"odd", 1}, {"EVEN", 0}, {"x", 0}})
    EXPECT_EQ(parity_answer(k.answer), parity_no(k.expected)) << k.answer;
  // A leading blank is not skipped here: " 2" gives 0, while "22" gives 1.
  for (const AnswerCase& k : {AnswerCase{"", 0}, {"2", 1}, {"22", 1}, {"1", 0}, {" 2", 0}})
    EXPECT_EQ(display_answer(k.answer), k.expected) << k.answer;
}

TEST(SetupAnswers, BaudRateMustMatchExactly) {
  struct BaudCase {
    const char* answer;
    int index;
    const char* text;
  };
  for (const BaudCase& k : {BaudCase{"19200", 6, "19200"}, {"9600", 0, "9600"}, {"300", 5, "300"},
                            {"600", 4, "600"}, {" 9600", 0, "9600"}, {"38,400", 0, "9600"},
                            {"", 0, "9600"}, {"2400 ", 0, "9600"}}) {
    Config c;
    // Starting at 3 shows that a rejected answer is overwritten with index 0 and "9600", not left
    // alone. A trailing blank is enough to reject "2400 ".
    c.user_br = 3;
    baud_answer(c, k.answer);
    EXPECT_EQ(c.user_br, k.index) << k.answer;
    EXPECT_EQ(c.baud_text, k.text) << k.answer;
  }
}

struct ProblemCase {
  int position;
  const char* line;
  const char* problem;  // "" for a line that is understood
};

TEST(SettingsFile, EachLineThatCannotBeUsedIsNamed) {
  // The range is tested on the whole number, before any narrowing: 4294967303 is 2^32 + 7 and
  // would pass as 7 in 32 bits, and 262 would pass as 6 in 8 bits. The "\x7f" literal is split
  // because the E and F after it are hex digits and the E would join the escape.
  const ProblemCase cases[] = {
      {2, "user_addr = 5", ""},
      {5, "user_ps = 1\r", ""},  // a file written on DOS
      {2, "user_addr = 4294967303", "address 4294967303 is out of range 1-255"},
      {2, "user_addr = 0", "address 0 is out of range 1-255"},
      {2, "user_addr = -3", "address -3 is out of range 1-255"},
      {4, "user_br = 262", "rate index 262 is out of range 0-6"},
      {1, "redundant_flag = 2", "redundant_flag 2 is out of range 0-1"},
      {3, "com_port = 4", "com_port 4 is out of range 0-3"},
      {5, "user_ps = 3", "parity index 3 is out of range 0-2"},
      {6, "display_type = 9", "display_type 9 is out of range 0-1"},
      {3, "com_port = COM2", "com_port \"COM2\" is not a number"},
      {2, "user_addr = ", "address \"\" is not a number"},
      {2, "user_addr 9", "no \" = \" before the address"},
      {1, "redundant_flag=1", "no \" = \" before the redundant_flag"},
      {6, "\x7f" "ELF\x02\x01", "not text"},
  };
  for (const ProblemCase& c : cases) {
    EXPECT_EQ(settings_line_problem(c.position, c.line), c.problem) << c.line;
  }
}

TEST(SettingsFile, ASetUpWithoutAUnitAddressSaysSo) {
  // A single unit needs an address in 1-255. A redundant set-up is still reachable at 0 and -1 but
  // not at -2; 256 fails for both kinds.
  struct Case {
    bool redundant;
    int user_addr;
    bool reachable;
  } cases[] = {{false, 1, true},   {false, 255, true}, {false, 0, false},  {false, 256, false},
               {true, 0, true},    {true, -1, true},   {true, -2, false},  {true, 254, true},
               {true, 256, false}, {false, -31073, false}};
  for (const Case& c : cases) {
    Config config;
    config.redundant_flag = c.redundant ? 1 : 0;
    config.user_addr = c.user_addr;
    const std::string problem = unreachable_setup_problem(config);
    EXPECT_EQ(problem.empty(), c.reachable) << c.user_addr << " " << problem;
  }
}

}  // namespace
}  // namespace zeltra
