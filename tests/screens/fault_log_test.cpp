#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screens/fault_log.h"
#include "screens/fault_page.h"
#include "screens_fixture.h"

namespace zeltra::test {
namespace {

void write_file(const std::string& name, const std::string& content) {
  std::ofstream(name, std::ios::binary) << content;
}
std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Fields {
  std::string date, time, equipment, fault_text;
  bool operator==(const Fields&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Fields& f) {
  return o << "[" << f.date << "|" << f.time << "|" << f.equipment << "|" << f.fault_text << "]";
}
std::vector<Fields> records(const Program& p) {
  std::vector<Fields> v;
  for (const FaultRecord& r : p.screens.fault_log.records)
    v.push_back({r.date, r.time, r.equipment, r.fault_text});
  return v;
}

TEST(FaultLogFile, MissingFileGivesEmptyList) {
  ScreenFixture fx;
  load_fault_log(fx.p);
  EXPECT_TRUE(fx.p.screens.fault_log.records.empty());
  EXPECT_TRUE(fx.p.screens.fault_log.fault_selected_entry == fx.p.screens.fault_log.records.end());
}

TEST(FaultLogFile, LoadsInFileOrderAndSavesTheSameText) {
  ScreenFixture fx;
  const std::string file =
      "12/01/26\t08:00:01\tSWU\tXVA:  Input Power Unit A\n"
      "12/02/26\t09:10:11\tUnit A\tHPA:  High Power Amplifier fault\n"
      "12/03/26\t10:20:21\tUnit B\t UL:  Uplink Fault\n";
  write_file("zeltra.flt", file);
  load_fault_log(fx.p);
  const std::vector<Fields> want = {
      {"12/01/26", "08:00:01", "SWU", "XVA:  Input Power Unit A"},
      {"12/02/26", "09:10:11", "Unit A", "HPA:  High Power Amplifier fault"},
      {"12/03/26", "10:20:21", "Unit B", " UL:  Uplink Fault"},
  };
  EXPECT_EQ(records(fx.p), want);
  // The last loaded record is the insertion point.
  EXPECT_STREQ(fx.p.screens.fault_log.fault_selected_entry->date, "12/03/26");
  std::filesystem::remove("zeltra.flt");
  save_fault_log(fx.p);
  EXPECT_EQ(read_file("zeltra.flt"), file);
  EXPECT_FALSE(std::filesystem::exists("zeltra.flt.new"));
}

struct LineCase {
  const char* line;
  Fields want;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << "\"" << c.line << "\""; }

class FaultLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(FaultLine, SplitsAtTabsAndCutsToCapacity) {
  const FaultRecord r = parse_fault_line(GetParam().line);
  EXPECT_EQ((Fields{r.date, r.time, r.equipment, r.fault_text}), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FaultLine,
    ::testing::Values(
        LineCase{"", {"", "", "", ""}},
        LineCase{"no tabs at all", {"no tabs ", "", "", ""}},
        LineCase{"\t\ta\t\t\tb", {"a", "b", "", ""}},
        LineCase{"a\tb\tc\td\textra", {"a", "b", "c", "d"}},
        LineCase{"0123456789\t0123456789\t0123456789\t"
                 "0123456789012345678901234567890123456789",
                 {"01234567", "01234567", "0123456", "012345678901234567890123456789012"}}));

// What a file holds, what of it is loaded, and whether the file as it was is kept as
// zeltra.flt.bad (with a notice on the message line, row 28) before the first save replaces it.
struct BadFileCase {
  const char* name;
  std::string file;
  std::vector<Fields> loaded;
  int not_loaded;
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class FaultLogBadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(FaultLogBadFile, LoadsOnlyWhatARecordHoldsAndKeepsTheOriginal) {
  const BadFileCase& c = GetParam();
  ScreenFixture fx;
  write_file("zeltra.flt", c.file);
  fx.p.screens.current_screen = Screen::Status;  // the file is loaded below the status page
  load_fault_log(fx.p);
  EXPECT_EQ(records(fx.p), c.loaded);
  const std::string row28 = fx.line(28);
  if (c.not_loaded == 0) {
    EXPECT_FALSE(std::filesystem::exists("zeltra.flt.bad"));
    EXPECT_EQ(row28.find("zeltra.flt"), std::string::npos);
  } else {
    EXPECT_EQ(read_file("zeltra.flt.bad"), c.file);
    const std::string notice = "zeltra.flt: " + std::to_string(c.not_loaded) +
                               (c.not_loaded == 1 ? " line" : " lines") +
                               " not loaded; the original is kept as zeltra.flt.bad";
    EXPECT_EQ(row28.substr(0, notice.size()), notice);
  }
  save_fault_log(fx.p);
  if (c.not_loaded > 0) {
    EXPECT_EQ(read_file("zeltra.flt.bad"), c.file);
  }
  EXPECT_EQ(records(fx.p).size(), c.loaded.size());
}

const std::string kGood = "12/01/26\t08:00:01\tSWU\tXVA:  Input Power Unit A";

INSTANTIATE_TEST_SUITE_P(
    Files, FaultLogBadFile,
    ::testing::Values(
        BadFileCase{"a_line_of_exactly_128",
                    "12/01/26\t08:00:01\tSWU\t" + std::string(106, 'a') + "\r\n",
                    {{"12/01/26", "08:00:01", "SWU", std::string(33, 'a')}},
                    0},
        // No record has an empty text: such a line (an empty one, one of tabs) is not
        // loaded as an empty record.
        BadFileCase{"lines_with_empty_fields",
                    "\n\t\t\t\n" + kGood + "\nx\ty\r\n12/01/26\t\t\tSWU\n" + std::string(128, 'a') + "\n",
                    {{"12/01/26", "08:00:01", "SWU", "XVA:  Input Power Unit A"}},
                    5},
        BadFileCase{"bytes_beyond_ascii", kGood + "\n12/01/26\t08:00:01\tSWU\t\xe9t\xe9\n",
                    {{"12/01/26", "08:00:01", "SWU", "XVA:  Input Power Unit A"}},
                    1},
        BadFileCase{"a_line_of_129_between_good_ones", kGood + "\n" + std::string(129, 'b') + "\n" + kGood + "\n",
                    {{"12/01/26", "08:00:01", "SWU", "XVA:  Input Power Unit A"},
                     {"12/01/26", "08:00:01", "SWU", "XVA:  Input Power Unit A"}},
                    1},
        BadFileCase{"one_line_of_a_megabyte", std::string(1 << 20, 'c'), {}, 1},
        BadFileCase{"control_bytes_and_a_nul",
                    kGood + "\n" + std::string("12/01/26\t\x01\x02\n", 13) + std::string("ab\0cd\n", 6) + "\x7f\n",
                    {{"12/01/26", "08:00:01", "SWU", "XVA:  Input Power Unit A"}},
                    3},
        BadFileCase{"random_bytes", [] {
                      std::string s;
                      uint32_t x = 2463534242u;
                      for (int i = 0; i < 65536; ++i) {
                        x ^= x << 13; x ^= x >> 17; x ^= x << 5;
                        s += static_cast<char>(x & 0xFF);
                      }
                      return s;
                    }(),
                    // Not one line of it holds a record.
                    {}, 259}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FaultLogFile, FailedSaveKeepsTheStoredLog) {
  ScreenFixture fx;
  const std::string old = "12/01/26\t08:00:01\tSWU\tXVA:  Input Power Unit A\n";
  write_file("zeltra.flt", old);
  load_fault_log(fx.p);
  FaultRecord extra;
  std::snprintf(extra.date, sizeof extra.date, "12/02/26");
  fx.p.screens.fault_log.records.push_back(extra);
  // A file-size limit stands in for a full disk (it holds for root too): the save cannot
  // write its data, and the stored log must come through whole.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = saved;
  tiny.rlim_cur = 8;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  EXPECT_THROW(save_fault_log(fx.p), ProgramExit);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(read_file("zeltra.flt"), old);
  // Nothing is left behind but the log itself.
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(".")) ++files;
  EXPECT_EQ(files, 1);
}

TEST(FaultLogFile, EmptyListSavesAnEmptyFile) {
  ScreenFixture fx;
  write_file("zeltra.flt", "x\n");
  save_fault_log(fx.p);
  EXPECT_EQ(read_file("zeltra.flt"), "");
}

struct AddCase {
  int polled_unit;
  int command_code;
  int entry;
  const char* equipment;
  const char* text;
};

void PrintTo(const AddCase& c, std::ostream* os) {
  *os << "unit " << c.polled_unit << " code " << c.command_code << " entry " << c.entry;
}

class AddFault : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddFault, RecordsDateTimeEquipmentAndTextAndSaves) {
  ScreenFixture fx;
  const AddCase& c = GetParam();
  fx.p.core.polled_unit = unit_no(c.polled_unit);
  fx.p.link.last_command_code = c.command_code;
  add_fault(fx.p, c.entry);
  save_new_faults(fx.p);
  const std::vector<Fields> want = {{"12/23/26", "10:04:05", c.equipment, c.text}};
  EXPECT_EQ(records(fx.p), want);
  EXPECT_EQ(read_file("zeltra.flt"),
            std::string("12/23/26\t10:04:05\t") + c.equipment + "\t" + c.text + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Units, AddFault,
    ::testing::Values(AddCase{0, 4, 10, "SWU", "XVA:  Input Power Unit A"},
                      AddCase{0, 4, 19, "SWU", "DLS:  Downlink Switch Ambiguity"},
                      AddCase{1, 8, 14, "Unit A", "RST:  Unit experienced a Restart"},
                      AddCase{2, 12, 28, "Unit B", "ITM:  IF LO Tuning Monitor"},
                      AddCase{1, 6, 19, "", "HPA:  High Power Amplifier fault"},
                      AddCase{1, 8, 3, "Unit A", ""}));

TEST(AddFaultOrder, InsertsAfterTheSelectedRecord) {
  ScreenFixture fx;
  write_file("zeltra.flt", "1\tt\te\tf\n2\tt\te\tf\n3\tt\te\tf\n");
  load_fault_log(fx.p);
  FaultLog& log = fx.p.screens.fault_log;
  log.fault_selected_entry = log.records.begin();  // record 1
  fx.p.core.polled_unit = Unit::A;
  fx.p.link.last_command_code = 8;
  add_fault(fx.p, 15);
  save_new_faults(fx.p);
  std::vector<std::string> dates;
  for (const auto& r : log.records) dates.push_back(r.date);
  EXPECT_EQ(dates, (std::vector<std::string>{"1", "12/23/26", "2", "3"}));
  // Not at the end: the file is written whole, in list order.
  EXPECT_EQ(read_file("zeltra.flt"), "1\tt\te\tf\n12/23/26\t10:04:05\tUnit A\t UL:  Uplink Fault\n2\tt\te\tf\n3\tt\te\tf\n");
  EXPECT_STREQ(log.fault_selected_entry->fault_text, " UL:  Uplink Fault");
  // From the head (empty list) a record goes first.
  init_fault_log(fx.p);
  add_fault(fx.p, 16);
  ASSERT_EQ(log.records.size(), 1u);
  EXPECT_TRUE(log.fault_selected_entry == log.records.begin());
}

// ---- the append path: new records at the end of the list go to the end of the file ----

const std::string kOld =
    "12/01/26\t08:00:01\tSWU\tXVA:  Input Power Unit A\r\n"  // as a hand or another tool wrote it
    "\t\t12/02/26\t09:10:11\tUnit A\tHPA:  High Power Amplifier fault\n";
const std::string kUnitAUplink = "12/23/26\t10:04:05\tUnit A\t UL:  Uplink Fault\n";
const std::string kUnitADownlink = "12/23/26\t10:04:05\tUnit A\t DL:  Downlink Fault\n";

ino_t inode_of(const char* name) {
  struct stat st {};
  return ::stat(name, &st) == 0 ? st.st_ino : 0;
}

// Two faults of one reply of Unit A (uplink, downlink).
void one_reply(Program& p) {
  p.core.polled_unit = Unit::A;
  p.link.last_command_code = 8;
  add_fault(p, 15);
  add_fault(p, 16);
  save_new_faults(p);
}
void one_reply(ScreenFixture& fx) { one_reply(fx.p); }

// The program started again in the same folder, after a crash or an exit.
struct Restart {
  TestPlatform platform{kScreenClock};
  Program p{platform};
  Restart() {
    p.core.colours = kStandardColours;
    init_fault_log(p);
    p.platform.console().set_video_mode(1);
    load_fault_log(p);
  }
};

TEST(FaultLogAppend, NewRecordsAreAddedToTheFileAsItStands) {
  ScreenFixture fx;
  write_file("zeltra.flt", kOld);
  load_fault_log(fx.p);
  const ino_t inode = inode_of("zeltra.flt");
  one_reply(fx);
  // The old bytes are untouched and the file is the same file: nothing was rewritten.
  EXPECT_EQ(read_file("zeltra.flt"), kOld + kUnitAUplink + kUnitADownlink);
  EXPECT_EQ(inode_of("zeltra.flt"), inode);
  one_reply(fx);
  EXPECT_EQ(read_file("zeltra.flt"), kOld + kUnitAUplink + kUnitADownlink + kUnitAUplink + kUnitADownlink);
  // A reply without new records writes nothing.
  save_new_faults(fx.p);
  EXPECT_EQ(inode_of("zeltra.flt"), inode);
  // What a later start reads is the list.
  EXPECT_EQ(records(Restart().p), records(fx.p));
}

// A crash after one reply's records and during the next one's write (a power cut can leave
// part of a line): the next start loads every whole record and not the torn one, keeps the
// file as it was, and its first save leaves no torn line.
TEST(FaultLogAppend, ATornLastLineIsNotLoadedAndTheNextSaveMendsTheFile) {
  ScreenFixture fx;
  write_file("zeltra.flt", kOld);
  load_fault_log(fx.p);
  one_reply(fx);
  const std::string torn = kOld + kUnitAUplink + kUnitADownlink + "12/23/26\t10:0";
  write_file("zeltra.flt", torn);
  Restart again;
  ASSERT_EQ(records(again.p).size(), 4u);
  EXPECT_EQ(records(again.p).back().fault_text, " DL:  Downlink Fault");
  EXPECT_EQ(read_file("zeltra.flt.bad"), torn);
  one_reply(again.p);
  EXPECT_EQ(records(Restart().p), records(again.p));
  const std::string file = read_file("zeltra.flt");
  EXPECT_EQ(file.find("10:0\n"), std::string::npos);
  EXPECT_EQ(file.substr(file.size() - kUnitADownlink.size()), kUnitADownlink);
}

// F8 and F9 change the list only; the next record then saves the whole list, so a deleted
// record leaves the file too.
TEST(FaultLogAppend, AfterF8OrF9TheNextRecordReplacesTheFile) {
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "F9" : "F8");
    ScreenFixture fx;
    write_file("zeltra.flt", kOld);
    load_fault_log(fx.p);
    one_reply(fx);
    show_fault_log_page(fx.p);
    all ? clear_all_faults(fx.p) : clear_selected_fault(fx.p);
    // Until a record comes, the file keeps what was deleted.
    EXPECT_EQ(read_file("zeltra.flt"), kOld + kUnitAUplink + kUnitADownlink);
    one_reply(fx);
    EXPECT_EQ(records(Restart().p), records(fx.p));
    EXPECT_EQ(records(fx.p).size(), all ? 2u : 5u);
  }
}

// A file with lines no record holds is kept as zeltra.flt.bad and replaced whole at the
// first save; appends go on from there.
TEST(FaultLogAppend, ARepairedFileIsReplacedWholeThenAppendedTo) {
  ScreenFixture fx;
  const std::string bad = kOld + "12/03/26\t\x01\x02\n";
  write_file("zeltra.flt", bad);
  load_fault_log(fx.p);
  one_reply(fx);
  const std::string mended =
      "12/01/26\t08:00:01\tSWU\tXVA:  Input Power Unit A\n"
      "12/02/26\t09:10:11\tUnit A\tHPA:  High Power Amplifier fault\n" + kUnitAUplink + kUnitADownlink;
  EXPECT_EQ(read_file("zeltra.flt"), mended);
  EXPECT_EQ(read_file("zeltra.flt.bad"), bad);
  const ino_t inode = inode_of("zeltra.flt");
  one_reply(fx);
  EXPECT_EQ(read_file("zeltra.flt"), mended + kUnitAUplink + kUnitADownlink);
  EXPECT_EQ(inode_of("zeltra.flt"), inode);
}

// A file that is not the one this program last wrote (removed, or changed by someone
// else) is not appended to: the whole list replaces it.
TEST(FaultLogAppend, AFileChangedBehindTheProgramIsReplacedWhole) {
  for (const char* change : {"removed", "longer", "shorter"}) {
    SCOPED_TRACE(change);
    ScreenFixture fx;
    write_file("zeltra.flt", kOld);
    load_fault_log(fx.p);
    const std::string c = change;
    if (c == "removed") std::filesystem::remove("zeltra.flt");
    if (c == "longer") write_file("zeltra.flt", kOld + "x\n");
    if (c == "shorter") write_file("zeltra.flt", "x\n");
    one_reply(fx);
    EXPECT_EQ(records(Restart().p), records(fx.p));
  }
}

// A disk that fills up during an append: the part written is cut off again, the whole
// save that follows fails too and ends the program, and the file is as it was.
TEST(FaultLogAppend, AFailedAppendLeavesNoPartOfALine) {
  ScreenFixture fx;
  write_file("zeltra.flt", kOld);
  load_fault_log(fx.p);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = saved;
  tight.rlim_cur = kOld.size() + kUnitAUplink.size();  // room for one of the two lines
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  EXPECT_THROW(one_reply(fx), ProgramExit);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(read_file("zeltra.flt"), kOld);
}

}  // namespace
}  // namespace zeltra::test
