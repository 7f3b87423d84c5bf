// Terminal-page keys: what goes on the line, what stays on the typed line, the list marks.
#include <gtest/gtest.h>

#include "terminal_fixture.h"

namespace zeltra::test {
namespace {

// A key script with the bytes it must put on the line and the text it must leave unsent. Both
// matter, since a line held back shows only in the second.
struct SendCase {
  const char* what;
  const char* macro1;  // slot 1's text
  const char* script;
  const char* sent;    // everything written on the line
  const char* line;    // the typed line afterwards
};

// No equipment answers here. A frame stays outstanding until the script says {A}, which is how the
// cases tell a line that is held back from one that is sent.
TEST(TerminalKeys, WhatIsSentAndWhatStaysOnTheLine) {
  // The baud list has seven rows, from 19200 at the top to 300 at the bottom, and wraps at both
  // ends. From 9600, Up twice passes 19200 and lands on 300, and Down six times passes 300 and
  // lands on 19200. With both lists open, the arrows and Enter go to the baud list until its
  // choice is sent, then to the parity list.
  const SendCase cases[] = {
      {"typed frame, upper-cased", "none", "<1/et_\r", "<1/ET_\r", ""},
      {"typing alone sends nothing", "none", "<1/x", "", "<1/X"},
      {"backspace takes the last character", "none", "<1/ETX\b_\r", "<1/ET_\r", ""},
      {"backspace on an empty line", "none", "\b\b", "", ""},
      {"Enter on an empty line is a lone CR", "none", "\r", "\r", ""},
      {"the previous line is never sent again", "none", "<1/ET_\r{A}\r", "<1/ET_\r\r", ""},
      {"a second line waits for the first one's reply", "none", "<1/ET_\r<1/LM_\r",
       "<1/ET_\r", "<1/LM_"},
      {"and goes once it came", "none", "<1/ET_\r<1/LM_\r{A}\r", "<1/ET_\r<1/LM_\r", ""},
      {"Tab and Esc are not typed", "none", "<1/\t\x1b" "ET_\r", "<1/ET_\r", ""},
      {"blanks are typed", "none", "<1/BR_ 9\r", "<1/BR_ 9\r", ""},
      {"Alt-B Enter sends the rate in force", "none", "{B}\r", "<1/BR_9600\r", ""},
      {"Alt-B Down: 4800", "none", "{B}{D}\r", "<1/BR_4800\r", ""},
      {"Alt-B Up: 19200", "none", "{B}{U}\r", "<1/BR_19200\r", ""},
      {"Alt-B Up Up wraps to 300", "none", "{B}{U}{U}\r", "<1/BR_300\r", ""},
      {"Alt-B Down six times: 19200", "none", "{B}{D}{D}{D}{D}{D}{D}\r", "<1/BR_19200\r", ""},
      {"Alt-P Enter sends the parity in force", "none", "{P}\r", "<1/PS_EV\r", ""},
      {"Alt-P Down: odd", "none", "{P}{D}\r", "<1/PS_OD\r", ""},
      {"Alt-P Up wraps to none", "none", "{P}{U}\r", "<1/PS_NO\r", ""},
      {"the choice replaces what was typed", "none", "<9/XX{B}{D}\r", "<1/BR_4800\r", ""},
      {"both lists open: the baud list acts first", "none", "{B}{P}{D}\r{A}{D}\r",
       "<1/BR_4800\r<1/PS_OD\r", ""},
      {"arrows without a list do nothing", "none", "{U}{D}\r", "\r", ""},
      {"macro with ^M is sent at once", "<1/ET_^M", "{1}", "<1/ET_\r", ""},
      {"what follows ^M is dropped", "<1/ET_^MLM_", "{1}", "<1/ET_\r", ""},
      {"^M alone sends a lone CR", "^M", "{1}", "\r", ""},
      {"macro without ^M waits for Enter", "<1/ET_", "{1}", "", "<1/ET_"},
      {"and can be added to", "<1/LM", "{1}_EN\r", "<1/LM_EN\r", ""},
      {"a macro replaces what was typed", "<1/ET_", "XYZ{1}\r", "<1/ET_\r", ""},
      {"none is not played", "none", "AB{1}", "", "AB"},
      {"a text holding none is not played", "<1/none^M", "{1}", "", ""},
      {"an empty macro is not played", "", "{1}", "", ""},
      {"Alt-2 plays slot 2, not slot 1", "<1/ET_^M", "{2}", "", ""},
  };
  for (const SendCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each case, so that no typed text, open list or outstanding frame carries
    // over to the next.
    TerminalFixture fx;
    // Only slot 1 gets the case's text, which is what lets the {2} case prove that the digit picks
    // the slot.
    std::strcpy(fx.p.commands.terminal.key_macros[1], c.macro1);
    fx.run(c.script);
    EXPECT_EQ(fx.sent(), c.sent);
    EXPECT_EQ(fx.line(), c.line);
    // Nothing sent from here changes the PC's settings before the equipment confirms them.
    EXPECT_EQ(fx.p.core.config.user_br, 0);
    EXPECT_EQ(fx.p.core.config.user_ps, ParityIndex::Even7);
  }
}

// The digit is the slot index itself, so Alt-0 plays the first slot and not a tenth one.
TEST(TerminalKeys, AltZeroPlaysSlotZero) {
  TerminalFixture fx;
  std::strcpy(fx.p.commands.terminal.key_macros[0], "<1/PACOS_^M");
  fx.run("{0}");
  EXPECT_EQ(fx.sent(), "<1/PACOS_\r");
}

TEST(TerminalKeys, TheLineHoldsFiftyCharacters) {
  TerminalFixture fx;
  // Three characters of address and 47 letters make exactly 50, so B, C and D are the first ones
  // too many and must be dropped.
  const std::string fifty = "<1/" + std::string(47, 'A');
  fx.run(fifty + "BCD");
  EXPECT_EQ(fx.line(), fifty);
  fx.run("\r");
  // The CR is added on sending and does not count towards the 50, so 51 bytes go out.
  EXPECT_EQ(fx.sent(), fifty + "\r");
}

// Typing starts at screen column 5, so six characters leave the cursor at column 11, and a
// backspace blanks the last cell and returns it to 10.
TEST(TerminalKeys, TypedLineAndItsAdvanceOnTheScreen) {
  TerminalFixture fx;
  fx.run("<1/et_");
  EXPECT_EQ(fx.text(3, 5, 7), "<1/ET_ ");
  EXPECT_EQ(fx.vp.console().cursor_row(), 3);
  EXPECT_EQ(fx.vp.console().cursor_col(), 11);
  fx.run("\b");
  EXPECT_EQ(fx.text(3, 5, 7), "<1/ET  ");
  EXPECT_EQ(fx.vp.console().cursor_col(), 10);
  fx.run("_\r");
  // The cursor waits at column 4 of the next line of the typing window.
  EXPECT_EQ(fx.vp.console().cursor_row(), 4);
  EXPECT_EQ(fx.vp.console().cursor_col(), 5);
}

// Only the rate codes 4 and 5 get the longer wait of 91 ticks, and code 6 keeps 73. This differs
// from the field edits of send_edit, where code 6 waits longer as well.
TEST(TerminalKeys, ReplyTimeOutFollowsTheRate) {
  for (int br = 0; br <= 6; ++br) {
    TerminalFixture fx(br);
    fx.run("\r");
    EXPECT_EQ(fx.p.link.reply_countdown, br == 4 || br == 5 ? 91 : 73) << "user_br " << br;
    EXPECT_EQ(fx.p.link.command_outstanding, 1);
    EXPECT_EQ(fx.p.link.reply_screen, Screen::Terminal);
    // The keyboard stays free while a reply is awaited, so the next line can be typed meanwhile.
    // It is only held back from being sent.
    EXPECT_EQ(fx.p.link.key_lock, 0);
  }
}

// The rate codes do not follow the order of the list: code 6 is the top row, 19200, code 0 the
// second, 9600, and code 5 the last, 300. Moving the mark must therefore go by rows and not by
// codes. The case with parity 2 starts on the last row, so Down wraps to Even.
TEST(TerminalLists, MarksFollowTheSettingsAndTheOpenList) {
  const struct {
    int br, ps;
    const char* script;
    const char* baud;
    const char* parity;
  } cases[] = {
      {6, 0, "", "19200", "EV"},
      {0, 1, "", "9600", "OD"},
      {5, 2, "", "300", "NO"},
      {0, 0, "{B}{D}{D}", "2400", "EV"},
      {0, 0, "{B}{U}{U}", "300", "EV"},
      {0, 2, "{P}{D}", "9600", "EV"},
      // After the choice the mark stays on it until the equipment answers.
      {0, 0, "{B}{D}\r", "4800", "EV"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    TerminalFixture fx(c.br, c.ps);
    fx.run(c.script);
    EXPECT_EQ(fx.baud_marks(), c.baud);
    EXPECT_EQ(fx.parity_marks(), c.parity);
  }
}

TEST(TerminalLists, CursorStandsOnTheMarkAndReturnsToTheTypingPlace) {
  TerminalFixture fx;
  fx.run("AB{B}{D}");
  // Row 8 is the 4800 row, one below 9600, and column 69 is the place of the X between the
  // brackets.
  EXPECT_EQ(fx.vp.console().cursor_row(), 8);
  EXPECT_EQ(fx.vp.console().cursor_col(), 69);
  // Typed while the list is open: on the line, and shown where the typing goes, not over
  // the list.
  fx.run("C");
  EXPECT_EQ(fx.line(), "ABC");
  EXPECT_EQ(fx.text(3, 5, 3), "ABC");
  EXPECT_EQ(fx.text(8, 57, 19), "           (X) 4800");
  EXPECT_EQ(fx.p.commands.field_edit_active, 1);
  fx.run("\r");
  EXPECT_EQ(fx.p.commands.field_edit_active, 0);
  // The screen keeps the typed ABC in front of the choice, although the frame sent for a choice
  // holds only the command.
  EXPECT_EQ(fx.text(3, 5, 14), "ABC<1/BR_4800 ");
  EXPECT_EQ(fx.vp.console().cursor_row(), 4);
  EXPECT_EQ(fx.vp.console().cursor_col(), 5);
}

// Each key gets its own fixture, so a key that did change the page could not affect the next
// check. F7 is the exception and still asks for the exit with a list open.
TEST(TerminalLists, PageKeysAreRefusedWhileAListIsOpen) {
  for (const char* key : {"{F1}", "{F2}", "{F3}", "{F5}", "{K}", "{X}", "{F4}"}) {
    TerminalFixture fx;
    fx.run("{B}");
    fx.run(key);
    EXPECT_EQ(fx.p.screens.current_screen, Screen::Terminal) << key;
    EXPECT_TRUE(fx.p.commands.terminal.baud_select_open) << key;
  }
  TerminalFixture fx;
  fx.run("{P}{F7}");
  EXPECT_EQ(fx.p.core.exit_requested, 1);
}

TEST(TerminalReply, AReplyNeverClosesAnOpenListAndIsWrittenWhereTheTypingIs) {
  TerminalFixture fx;
  fx.run("{B}{D}{D}");
  // The reply reports 9600 while the mark stands on 2400, so a list redrawn from the reply would
  // show the wrong mark.
  receive_reply(fx.p, ">1/BR_9600\r]");
  EXPECT_TRUE(fx.p.commands.terminal.baud_select_open);
  EXPECT_EQ(fx.baud_marks(), "2400");  // the open list keeps its mark
  EXPECT_EQ(fx.text(3, 5, 10), ">1/BR_9600");
  // The reply is written in the typing window on the left, so the cursor has to be put back on the
  // 2400 row afterwards.
  EXPECT_EQ(fx.vp.console().cursor_row(), 9);  // back on the list's mark
  EXPECT_EQ(fx.vp.console().cursor_col(), 69);
  fx.run("\r");
  // Enter sends the rate the user had marked, which shows that the reply left the choice alone as
  // well as the list.
  EXPECT_EQ(fx.sent(), "<1/BR_2400\r");
  // The choice's line starts on a line of its own below the reply's "]".
  EXPECT_EQ(fx.text(4, 5, 2), "] ");
  EXPECT_EQ(fx.text(5, 5, 10), "<1/BR_2400");
}

TEST(TerminalPage, DrawnWithItsListsAndHelp) {
  TerminalFixture fx;
  EXPECT_EQ(fx.text(1, 20, 39), "REDUNDANT CONFIGURATION - TERMINAL MODE");
  EXPECT_EQ(fx.text(3, 60, 13), "Communication");
  EXPECT_EQ(fx.text(4, 58, 17), "Parameter Control");
  EXPECT_EQ(fx.text(6, 57, 20), "Baud Rate  ( ) 19200");
  EXPECT_EQ(fx.text(7, 57, 19), "           (X) 9600");
  EXPECT_EQ(fx.text(12, 57, 18), "           ( ) 300");
  EXPECT_EQ(fx.text(14, 57, 16), "Parity  (X) Even");
  EXPECT_EQ(fx.text(16, 57, 21), "        ( ) None 8Bit");
  EXPECT_EQ(fx.text(18, 54, 25), "<Alt>B - change baud rate");
  EXPECT_EQ(fx.text(20, 54, 25), "<Alt>K - Key defs./macros");
  EXPECT_EQ(fx.text(23, 57, 17), "to make selection");
  // Looks for the text anywhere in the row, so the help line's layout may change without breaking
  // this check.
  EXPECT_NE(fx.text(26, 1, 80).find("<F4> - Terminal Mode"), std::string::npos);
  EXPECT_EQ(fx.vp.console().cursor_row(), 3);
  EXPECT_EQ(fx.vp.console().cursor_col(), 5);
  // The panel: a frame band around a black area, bars under the headings.
  EXPECT_EQ(fx.vp.console().pixel(412, 200), 9);
  EXPECT_EQ(fx.vp.console().pixel(500, 200), 0);
  EXPECT_EQ(fx.vp.console().pixel(500, 71), 9);

  TerminalFixture single;
  single.p.core.config.redundant_flag = 0;
  // F4 is pressed again because the fixture has already drawn the page as redundant, and the title
  // changes only when the page is redrawn.
  single.run("{F4}");
  EXPECT_EQ(single.text(1, 18, 45), "SINGLE TRX-4400 CONFIGURATION - TERMINAL MODE");
}

}  // namespace
}  // namespace zeltra::test
