// Replies on the terminal page: the echo in the typing window, and the PC's port following a
// confirmed rate or parity of the unit it talks to.
#include <gtest/gtest.h>

#include <filesystem>

#include "state/settings_file.h"
#include "terminal_page_fixture.h"

namespace zeltra::test {
namespace {

struct PortCase {
  const char* reply;
  long baud;
  Parity parity;
  int user_br, user_ps;
  const char* baud_text;
  bool saved;  // zeltra.ini written
  const char* baud_mark;
  const char* parity_mark;
};

TEST(TerminalReply, PortFollowsOnlyAConfirmationFromItsPartner) {
  const PortCase cases[] = {
      {">1/BR_4800\r]", 4800, Parity::Even, 1, 0, "4800", true, "4800", "EV"},
      {">1/BR_1200\r]", 1200, Parity::Even, 3, 0, "1200", true, "1200", "EV"},
      {">1/BR_19200\r]", 19200, Parity::Even, 6, 0, "19200", true, "19200", "EV"},
      {">1/BR_300\r]", 300, Parity::Even, 5, 0, "300", true, "300", "EV"},
      // Not one of the seven rates: the port and baud_text stay.
      {">1/BR_5\r]", 9600, Parity::Even, 0, 0, "9600", false, "9600", "EV"},
      {">1/BR_19\r]", 9600, Parity::Even, 0, 0, "9600", false, "9600", "EV"},
      {">1/BR_REFUSED: UNIT LOCKED\r]", 9600, Parity::Even, 0, 0, "9600", false, "9600", "EV"},
      {">1/BR_?2\r]", 9600, Parity::Even, 0, 0, "9600", false, "9600", "EV"},
      // A transceiver's own rate behind the switch unit: shown, the PC's port stays.
      {">2/BR_4800\r]", 9600, Parity::Even, 0, 0, "9600", false, "9600", "EV"},
      {">11/BR_4800\r]", 9600, Parity::Even, 0, 0, "9600", false, "9600", "EV"},
      {">1/PS_OD\r]", 9600, Parity::Odd, 0, 1, "9600", true, "9600", "OD"},
      {">1/PS_NO\r]", 9600, Parity::None, 0, 2, "9600", true, "9600", "NO"},
      {">1/PS_EV\r]", 9600, Parity::Even, 0, 0, "9600", false, "9600", "EV"},
      {">1/PS_? ODD\r]", 9600, Parity::Even, 0, 0, "9600", false, "9600", "EV"},
      {">3/PS_NO\r]", 9600, Parity::Even, 0, 0, "9600", false, "9600", "EV"},
      // Not one of the protocol's words: garbled, nothing moves.
      {">1/PS_OV\r]", 9600, Parity::Even, 0, 0, "9600", false, "9600", "EV"},
      {">1/PS_NE\r]", 9600, Parity::Even, 0, 0, "9600", false, "9600", "EV"},
      {">1/PS_ODD\r]", 9600, Parity::Even, 0, 0, "9600", false, "9600", "EV"},
      // A reply that is not a rate or parity reply moves nothing.
      {">1/ASR_4800\r]", 9600, Parity::Even, 0, 0, "9600", false, "9600", "EV"},
      {">1/LM_OD\r]", 9600, Parity::Even, 0, 0, "9600", false, "9600", "EV"},
      // The start mark forced on a reply without one still leaves the echo to be read.
      {"X1/BR_2400\r]", 2400, Parity::Even, 2, 0, "2400", true, "2400", "EV"},
  };
  for (const PortCase& c : cases) {
    SCOPED_TRACE(c.reply);
    TerminalPageFixture fx;
    receive_reply(fx.p, c.reply);
    const LineSettings s = fx.vp.serial().line_settings();
    EXPECT_EQ(s.baud, c.baud);
    EXPECT_EQ(s.parity, c.parity);
    EXPECT_EQ(s.data_bits, c.parity == Parity::None ? 8 : 7);
    EXPECT_EQ(s.stop_bits, 2);
    EXPECT_EQ(fx.p.core.config.user_br, c.user_br);
    EXPECT_EQ(fx.p.core.config.user_ps, parity_no(c.user_ps));
    EXPECT_EQ(fx.p.core.config.baud_text, c.baud_text);
    EXPECT_EQ(std::filesystem::exists(kSettingsFile), c.saved);
    if (c.saved) {
      EXPECT_EQ(file_text(kSettingsFile), settings_file_text(fx.p.core.config));
    }
    EXPECT_EQ(fx.baud_marks(), c.baud_mark);
    EXPECT_EQ(fx.parity_marks(), c.parity_mark);
    EXPECT_EQ(fx.p.core.reply_buffer[0], '\0');
    EXPECT_EQ(fx.p.core.reply_write_pos, 0u);
  }
}

TEST(TerminalReply, SingleSetUpFollowsTheTransceiver) {
  TerminalPageFixture fx;
  fx.p.core.config.redundant_flag = 0;
  fx.p.core.config.user_addr = 7;
  receive_reply(fx.p, ">7/BR_600\r]");
  EXPECT_EQ(fx.vp.serial().line_settings().baud, 600);
  EXPECT_EQ(fx.p.core.config.user_br, 4);
}

struct EchoCase {
  const char* what;
  const char* reply;
  std::vector<std::string> rows;  // typing-window rows from row 3, columns 2 on
};

TEST(TerminalReply, EchoInTheTypingWindow) {
  const EchoCase cases[] = {
      {"a reply and its end", ">1/LM_EN\r]", {"   >1/LM_EN", "   ]"}},
      {"several lines", ">1/ET_\r- SWU\rA = X\r]", {"   >1/ET_", "   - SWU", "   A = X", "   ]"}},
      {"CR LF makes an empty line", ">1/X\r\n]", {"   >1/X", "", "   ]"}},
      {"without '>' the first character becomes one", "?1/ET_\r]", {"   >1/ET_", "   ]"}},
      {"a '>' later in the reply is kept as it is", "A1/E>T\r]", {"   A1/E>T", "   ]"}},
  };
  for (const EchoCase& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalPageFixture fx;
    receive_reply(fx.p, c.reply);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      std::string want = c.rows[i];
      want.resize(20, ' ');
      EXPECT_EQ(fx.text(3 + static_cast<int>(i), 2, 20), want) << "row " << 3 + i;
    }
  }
}

TEST(TerminalReply, LastLineScrollsTheWindow) {
  TerminalPageFixture fx;
  for (char c = 'a'; c < 'a' + 20; ++c) {
    const char line[] = {'>', c, '\r'};
    receive_reply(fx.p, std::string_view(line, sizeof line));
  }
  // Twenty lines written: the cursor on the window's last line (row 23).
  EXPECT_EQ(fx.vp.console().cursor_row(), 23);
  EXPECT_EQ(fx.text(3, 5, 2), ">a");
  receive_reply(fx.p, ">LAST\r]");
  // Two lines up: the reply's two lines, and the next typed line starts on one of its own.
  EXPECT_EQ(fx.text(3, 5, 2), ">c");
  EXPECT_EQ(fx.text(21, 5, 5), ">LAST");
  EXPECT_EQ(fx.text(22, 5, 1), "]");
  EXPECT_EQ(fx.vp.console().cursor_row(), 23);
  EXPECT_EQ(fx.vp.console().cursor_col(), 5);
  // The panel beside the window does not move.
  EXPECT_EQ(fx.text(3, 60, 13), "Communication");
}

}  // namespace
}  // namespace zeltra::test
