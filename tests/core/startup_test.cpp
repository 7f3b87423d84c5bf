// Start-up on the virtual platform: the question, its answer window, the settings file and
// the setup dialogue, the colour roles and the port that will not open.
#include <gtest/gtest.h>

#include <vector>

#include "core/settings.h"
#include "core/startup.h"
#include "core_fixture.h"
#include "virtual/virtual_serial.h"

namespace zeltra::testing {
namespace {

// All six lines in file order. It serves as input, and also as the exact text the dialogue has to
// write for the same choices.
constexpr const char* kRedundantFile =
    "redundant_flag = 1\nuser_addr = 5\ncom_port = 1\nuser_br = 6\nuser_ps = 1\n"
    "display_type = 1\n";

class Startup : public InTempDir {
 protected:
  // Must stay above p: members are built in this order and destroyed in reverse, so the platform
  // exists for the whole life of the Program that is given it.
  VirtualPlatform vp;
  std::unique_ptr<Program> p = std::make_unique<Program>(vp);
  const Console& con() { return vp.console(); }
};

TEST_F(Startup, QuestionStandsAtItsRowsAndTheWindowReadsTheFileWithoutDialogue) {
  write_file("zeltra.ini", kRedundantFile);
  // No key is typed, so the answer window runs out on the platform's virtual clock and the file is
  // taken as if the answer were yes.
  choose_settings(*p);
  EXPECT_EQ(text_at(con(), 1, 24, 32), "NORVANE - System Monitor Program");
  EXPECT_EQ(text_at(con(), 3, 30, 13), "Initial Setup");
  EXPECT_EQ(text_at(con(), 5, 1, 57), "Use last values for program initialization (Yes or No):? ");
  // 30 half-second ticks: at most 15 s, at least 14.5 s.
  EXPECT_GE(vp.elapsed_us(), 14'500'000);
  EXPECT_LE(vp.elapsed_us(), 15'000'000);
  const Config& c = p->core.config;
  EXPECT_EQ(c.settings_loaded, 1);
  EXPECT_EQ(c.redundant_flag, 1);
  EXPECT_EQ(c.user_addr, 5);
  EXPECT_EQ(c.baud_text, "19200");
  // Row 7 is where the dialogue puts its first prompt, so a blank row shows that it never ran.
  EXPECT_EQ(screen_row(con(), 7), std::string(80, ' '));
}

TEST_F(Startup, WindowRunningOutWithTheFileMissingKeepsTheInitialValues) {
  choose_settings(*p);
  const Config& c = p->core.config;
  EXPECT_EQ(text_at(con(), 6, 1, 38), "ERROR --  file: zeltra.ini, not found!");
  EXPECT_EQ(c.settings_loaded, 0);
  EXPECT_EQ(c.redundant_flag, 0);
  EXPECT_EQ(c.user_addr, 0);
  EXPECT_EQ(c.com_port, 0);
  EXPECT_EQ(c.user_ps, ParityIndex::Even7);
  EXPECT_EQ(c.baud_text, "");
  EXPECT_EQ(screen_row(con(), 7), std::string(80, ' ')) << "no dialogue";
  // Running out of time must not create a settings file; in these tests it is the dialogue that
  // writes one.
  EXPECT_FALSE(exists("zeltra.ini"));
}

TEST_F(Startup, AnswerNoRunsTheDialogueWhosePromptsStandAtTheirRows) {
  // A short file is already there, to show that "n" passes over it and that the dialogue replaces
  // it whole.
  write_file("zeltra.ini", "redundant_flag = 0\n");
  // The first return ends "n". Six answers follow: redundant, address 5, COM2, 19200, odd and LCD.
  // The last bare return meets the "Hit <ENTER>" line.
  vp.type_at(2 * kSecond, "n\r1\r5\rCOM2\r19200\rodd\r2\r\r");
  choose_settings(*p);
  const char* prompts[] = {
      "Monitor a (1) Redundant System or (2) Single TRX-4400:? 1",
      "Enter SWU-880 address (1 to 255):? 5",
      "Enter Communication Port to be used (COM1,COM2,COM3,COM4):? COM2",
      "Enter communication port Baud Rate (19200,9600,4800,2400,1200,600,300):? 19200",
      "Enter communication port parity (EVEN,ODD,NONE):? odd",
      "If your computer is equiped with a Liquid Crystal",
      "              Display (LCD) Enter 2, else Return:? 2",
      "Ensure System is ON and connected to COM2. Hit <ENTER> to continue"};
  for (int i = 0; i < 8; ++i) {
    const std::string want = prompts[i];
    // Prompt i stands at row 7 + i, rows 7 to 14, with the typed answer echoed behind it. Only the
    // expected length is compared, so the rest of the row is free.
    EXPECT_EQ(screen_row(con(), 7 + i).substr(0, want.size()), want) << "row " << 7 + i;
  }
  EXPECT_EQ(read_file("zeltra.ini"), kRedundantFile);
  // Stays 0 although a file now exists: the flag tells that values were read from a file, not that
  // they were chosen.
  EXPECT_EQ(p->core.config.settings_loaded, 0);
}

TEST_F(Startup, AnswerYesWithTheFileMissingReportsItAndRunsTheDialogue) {
  // "Y" asks for the missing file, "2" picks a single unit, and five bare returns take the
  // defaults: address 1, COM1, 9600, even parity and display type 0. The sixth passes the final
  // prompt.
  vp.type_at(kSecond, "Y\r2\r\r\r\r\r\r\r");
  choose_settings(*p);
  EXPECT_EQ(text_at(con(), 6, 1, 38), "ERROR --  file: zeltra.ini, not found!");
  // The single system is asked for under its own unit name; the redundant one gets "SWU-880" in
  // this prompt.
  EXPECT_EQ(text_at(con(), 8, 1, 36), "Enter TRX-4400 address (1 to 255):? ");
  EXPECT_EQ(read_file("zeltra.ini"),
            "redundant_flag = 0\nuser_addr = 1\ncom_port = 0\nuser_br = 0\nuser_ps = 0\n"
            "display_type = 0\n");
  EXPECT_EQ(p->core.config.baud_text, "9600");
}

TEST_F(Startup, AnswerThatTakesTheFileReadsItAndAsksNothing) {
  for (const char* answer : {"y\r", "yes please\r", "\r"}) {
    SCOPED_TRACE(answer);
    // A new platform and program for each answer, so that no clock, screen or Config value carries
    // over from the one before.
    VirtualPlatform v;
    auto q = std::make_unique<Program>(v);
    write_file("zeltra.ini", kRedundantFile);
    v.type_at(kSecond, answer);
    choose_settings(*q);
    EXPECT_EQ(q->core.config.settings_loaded, 1);
    EXPECT_EQ(q->core.config.user_br, 6);
    EXPECT_EQ(screen_row(v.console(), 7), std::string(80, ' '));
  }
}

TEST_F(Startup, OverlongAnswersAreCutAtTheBuffer) {
  const std::string flood(500, '7');
  // The flood is the address answer. The returns after it must still reach the later questions, so
  // the surplus characters may not be taken for answers to them.
  vp.type_at(kSecond, "n\r1\r" + flood + "\r\r\r\r\r\r");
  choose_settings(*p);
  // Cut to 147 characters, the number is far beyond 16 bits and wraps like the original's.
  EXPECT_EQ(read_file("zeltra.ini").substr(0, 19), "redundant_flag = 1\n");
  // The prompt takes 35 columns and the cut answer 147, together 182: two full rows and 22 columns
  // of row 10. All 500 characters would have reached column 80 of that row.
  EXPECT_EQ(vp.console().cell(8, 80).ch, '7');  // the echo ran on past the row ...
  EXPECT_FALSE(vp.console().cell(10, 80).text);  // ... but stopped at the bound
}

TEST_F(Startup, ShortFileAndLinesWithoutEqualsKeepEarlierValues) {
  write_file("zeltra.ini", "redundant_flag = 1\nuser_addr 9\ncom_port = 3\n");
  p->core.config.user_addr = 42;
  p->core.config.user_br = 2;
  p->core.config.baud_text = "2400";
  p->core.config.display_type = 1;
  read_settings_file(*p);
  const Config& c = p->core.config;
  EXPECT_EQ(c.redundant_flag, 1);
  EXPECT_EQ(c.user_addr, 42);
  EXPECT_EQ(c.com_port, 3);
  EXPECT_EQ(c.user_br, 2);
  EXPECT_EQ(c.baud_text, "2400");
  EXPECT_EQ(c.display_type, 1);
}

TEST_F(Startup, OverlongFileLineDoesNotShiftTheLinesAfterIt) {
  write_file("zeltra.ini", "redundant_flag = 0" + std::string(300, ' ') + " = 1\nuser_addr = 12\n");
  read_settings_file(*p);
  EXPECT_EQ(p->core.config.redundant_flag, 0);  // " = 1" lies past the 99 characters read
  EXPECT_EQ(p->core.config.user_addr, 12);
}

// A settings file the program cannot use whole: every value it cannot take is named with
// its line on the error stream and on the set-up screen before polling starts; the values
// are then those the reading rules give.
TEST_F(Startup, SettingsThatCannotBeUsedAreNamedBeforePolling) {
  // user_addr is what remains after the reading rules: 4294967303 - 2^32 = 7. The empty file is
  // reported once, not for each of its six absent lines. The binary text is built with an explicit
  // length of 9, since it contains zero bytes that would end a plain literal early.
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> said;
    int user_addr;
  } cases[] = {
      {"out of range",
       "redundant_flag = 1\nuser_addr = 4294967303\ncom_port = 0\nuser_br = 262\nuser_ps = 0\n"
       "display_type = 0\n",
       {"zeltra.ini line 2: address 4294967303 is out of range 1-255",
        "zeltra.ini line 4: rate index 262 is out of range 0-6"},
       7},
      {"empty", "", {"zeltra.ini line 1: missing: the file is empty",
                     "zeltra.ini: no unit address in 1-255 (user_addr 0): nothing can be polled; "
                     "\"Acquire Comm?\" on the comm/util page finds the unit"}, 0},
      {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0", 9) + "\n",
       {"zeltra.ini line 1: not text", "zeltra.ini line 2: missing: the file ends after line 1",
        "zeltra.ini: no unit address in 1-255 (user_addr 0): nothing can be polled; "
        "\"Acquire Comm?\" on the comm/util page finds the unit"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualPlatform v;
    auto q = std::make_unique<Program>(v);
    write_file("zeltra.ini", c.file);
    // Bad settings are a warning, not a failure: start_up still returns 0.
    ASSERT_EQ(start_up(*q), 0);
    // The whole list is compared, so order counts: line problems first, then the one about the
    // unit address.
    EXPECT_EQ(v.warnings(), c.said);
    EXPECT_EQ(q->core.config.user_addr, c.user_addr);
  }
}

TEST_F(Startup, TheSetUpScreenShowsTheProblemsUntilAKeyOrTheAnswerWindowsEnd) {
  write_file("zeltra.ini", "redundant_flag = 0\nuser_addr = 300\n");
  vp.console().set_video_mode(1);
  // Reading collects the problems and the report shows them, so this call must come first. The
  // second report below works without another read.
  read_settings_file(*p);
  vp.type_at(2 * kSecond, " ");
  report_settings_problems(*p);
  EXPECT_GE(vp.elapsed_us(), 2 * kSecond);
  EXPECT_LT(vp.elapsed_us(), 3 * kSecond);
  // The key that ends the wait is used up, so it cannot act as a command on the page that follows.
  EXPECT_FALSE(vp.key_waiting());
  // The text has 52 characters; the 53rd, a blank, shows that nothing follows it.
  EXPECT_EQ(text_at(con(), 16, 1, 53), "zeltra.ini line 2: address 300 is out of range 1-255 ");
  EXPECT_EQ(text_at(con(), 17, 1, 54), "zeltra.ini line 3: missing: the file ends after line 2");
  // 300 is also no usable address for a single unit, which adds a third problem. Just the
  // beginning of this long message is compared.
  EXPECT_EQ(text_at(con(), 18, 1, 43), "zeltra.ini: no unit address in 1-255 (user_");
  EXPECT_EQ(text_at(con(), 27, 1, 23), "Hit any key to continue");
  // Nobody there: the start goes on after the answer window.
  const int64_t before = vp.elapsed_us();
  // Called again with no key typed, so only the end of the window can finish it.
  report_settings_problems(*p);
  EXPECT_GE(vp.elapsed_us() - before, 14'500'000);
  EXPECT_LE(vp.elapsed_us() - before, 15'500'000);
}

struct ColourCase {
  int display_type;
  int alarm, select, text, dim, frame, back, logo, mark;
};

TEST_F(Startup, ColourRolesFollowTheDisplayType) {
  // Display type 0 spreads the roles over many colours; type 1, the LCD choice, uses only 15 and
  // 14 on background 0, so several roles share a colour.
  for (const ColourCase& k : {ColourCase{0, 12, 14, 15, 7, 9, 0, 13, 14},
                              ColourCase{1, 15, 15, 15, 14, 14, 0, 14, 15}}) {
    SCOPED_TRACE(k.display_type);
    VirtualPlatform v;
    auto q = std::make_unique<Program>(v);
    write_file("zeltra.ini", "redundant_flag = 1\nuser_addr = 1\ncom_port = 0\nuser_br = 0\n"
                             "user_ps = 0\ndisplay_type = " + std::to_string(k.display_type) + "\n");
    ASSERT_EQ(start_up(*q), 0);
    const Colours& c = q->core.colours;
    EXPECT_EQ(c.alarm_colour, k.alarm);
    EXPECT_EQ(c.select_colour, k.select);
    EXPECT_EQ(c.text_colour, k.text);
    EXPECT_EQ(c.dim_colour, k.dim);
    EXPECT_EQ(c.frame_colour, k.frame);
    EXPECT_EQ(c.back_colour, k.back);
    EXPECT_EQ(c.logo_colour, k.logo);
    EXPECT_EQ(c.mark_colour, k.mark);
    EXPECT_EQ(q->screens.current_screen, Screen::Status);
    // Rate index 0 and parity index 0 must arrive at the port as 9600 and even parity with 7 data
    // bits.
    EXPECT_EQ(v.virtual_serial().line_settings(), (LineSettings{9600, Parity::Even, 7, 2}));
  }
}

// Keeps the picture that was on the screen when the program gave the display back.
class SnapshotPlatform : public VirtualPlatform {
 public:
  // The dump is taken before the base class gives the display back, so last_screen holds what the
  // user saw last. The count lets a test demand exactly one restore.
  void restore_video_mode() override {
    last_screen = text_dump(console());
    ++restores;
    VirtualPlatform::restore_video_mode();
  }
  std::string last_screen;
  int restores = 0;
};

TEST_F(Startup, PortThatWillNotOpenEndsWithStatusOneAndLeavesTheFaultLog) {
  const std::string log = "12/01/26\t10:00:00\tUNIT A\tSynth Lock\n";
  write_file("zeltra.flt", log);
  write_file("zeltra.ini", kRedundantFile);
  SnapshotPlatform sp;
  // The text is the system's reason, which has to reach the error stream; the status number goes
  // to the screen.
  sp.virtual_serial().fail_open(serial_status::kNoDevice, "/dev/ttyS1: No such file or directory");
  auto q = std::make_unique<Program>(sp);
  ::testing::internal::CaptureStderr();
  // Runs the whole program: the 15-second answer window, the failed open, then a pause of 30 ticks
  // at 18.2 per second, about 1.6 s, in which the message stays readable.
  const int status = run_program(*q);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_NE(sp.last_screen.find("Error opening port, status = -496"), std::string::npos);
  // Each dumped row is 80 characters and a line break, so offset 15 * 81 is row 16, column 1.
  EXPECT_EQ(sp.last_screen.substr(15 * 81, 33), "Error opening port, status = -496");
  EXPECT_NE(err.find("/dev/ttyS1: No such file or directory"), std::string::npos);
  EXPECT_EQ(sp.restores, 1);
  // A start that fails must not replace the saved faults with an empty log.
  EXPECT_EQ(read_file("zeltra.flt"), log);
  // 30 timer ticks after the 15-second window.
  EXPECT_GE(sp.elapsed_us(), 15'000'000 + 29 * 1'000'000 / 18.2);
}

TEST_F(Startup, NoGraphicsModeReportsTheVideoConfiguration) {
  // Without a graphics screen there is nowhere to draw the message, so it is expected on standard
  // output.
  vp.set_video_mode_fails(true);
  ::testing::internal::CaptureStdout();
  const int status = run_program(*p);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  // rfind with position 0 matches only at the very beginning, so nothing may be printed ahead of
  // this message. The mode, adapter and monitor values themselves are left unchecked.
  EXPECT_EQ(out.rfind("failed setvideomode command\ncurrent video mode = ", 0), 0u) << out;
  EXPECT_NE(out.find("\ncurrent video adapter = "), std::string::npos);
  EXPECT_NE(out.find("\ncurrent video monitor = "), std::string::npos);
}

}  // namespace
}  // namespace zeltra::testing
