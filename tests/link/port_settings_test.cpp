// The PC's port following new settings: configuration, line parameters and zeltra.ini at once.
#include "link/port_settings.h"

#include <gtest/gtest.h>

#include "state/settings_file.h"
#include "support/temp_dir.h"
#include "virtual/virtual_platform.h"

namespace zeltra::test {
namespace {

class PortSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stops the test here if the port does not open, as the line parameters read later would mean
    // nothing.
    ASSERT_EQ(vp.serial().open(0), 0);
    // No test changes this flag, yet it must appear in the file: zeltra.ini holds the whole
    // configuration, not just the new choice.
    p.core.config.redundant_flag = 1;
    p.core.config.baud_text = "9600";
  }
  // Declared first, so the directory exists before the program is built and outlives it.
  TempDir dir;
  VirtualPlatform vp;
  Program p{vp};
};

// One choice and everything it must lead to: the line's rate, parity and data bits, the rate as
// text, and the exact file.
struct PortCase {
  PortChoice choice;
  long baud;
  Parity parity;
  int data_bits;
  const char* baud_text;
  const char* ini;
};

TEST_F(PortSettings, PortConfigurationAndFileFollowTogether) {
  const PortCase cases[] = {
      {{7, 2, ParityIndex::Odd7}, 2400, Parity::Odd, 7, "2400",
       "redundant_flag = 1\nuser_addr = 7\ncom_port = 0\nuser_br = 2\nuser_ps = 1\ndisplay_type = 0\n"},
      {{255, 6, ParityIndex::None8}, 19200, Parity::None, 8, "19200",
       "redundant_flag = 1\nuser_addr = 255\ncom_port = 0\nuser_br = 6\nuser_ps = 2\ndisplay_type = 0\n"},
      {{3, 0, ParityIndex::Even7}, 9600, Parity::Even, 7, "9600",
       "redundant_flag = 1\nuser_addr = 3\ncom_port = 0\nuser_br = 0\nuser_ps = 0\ndisplay_type = 0\n"},
  };
  // The cases share one program, so each must replace all that the one before left.
  for (const PortCase& c : cases) {
    apply_port_settings(p, c.choice);
    const LineSettings line = vp.serial().line_settings();
    EXPECT_EQ(line.baud, c.baud);
    EXPECT_EQ(line.parity, c.parity);
    EXPECT_EQ(line.data_bits, c.data_bits);
    EXPECT_EQ(line.stop_bits, 2);
    EXPECT_EQ(p.core.config.baud_text, c.baud_text);
    EXPECT_EQ(file_text(kSettingsFile), c.ini);
  }
}

TEST_F(PortSettings, BaudIndexOutsideTheTableKeepsTheRate) {
  apply_port_settings(p, {4, 2, ParityIndex::Even7});
  // Index 9 has no rate, so 2400 from index 2 stays in user_br, the text and the line, while the
  // new parity is still applied.
  apply_port_settings(p, {4, 9, ParityIndex::Odd7});
  EXPECT_EQ(p.core.config.user_br, 2);
  EXPECT_EQ(p.core.config.baud_text, "2400");
  EXPECT_EQ(vp.serial().line_settings().baud, 2400);
  EXPECT_EQ(vp.serial().line_settings().parity, Parity::Odd);
}

}  // namespace
}  // namespace zeltra::test
