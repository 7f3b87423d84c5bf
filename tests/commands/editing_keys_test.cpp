// The editing keys of pages 1-3 through the dispatcher: typing, stepping, Backspace, Esc and
// the "ERR" flash of Enter on an unedited field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/editing.h"
#include "state/edit_copies.h"
#include "commands/dispatcher.h"
#include "platform/keys.h"
#include "state/fields.h"
#include "screens/selection.h"
#include "screens_fixture.h"

namespace zeltra::test {
namespace {

// Negative, so that these markers cannot collide with a character code; codes other than the two
// go to the platform as typed characters.
constexpr int kRight = -1;  // stands for the Right arrow in a key list
constexpr int kLeft = -2;

// Brings a chosen field into the state it has when the operator reaches it, then feeds keys
// through the dispatcher.
struct EditFixture : ScreenFixture {
  explicit EditFixture(bool redundant = true) : ScreenFixture(redundant) {}

  // Selects a field, gives it a value (nullptr keeps its placeholder) and loads it.
  void select(int screen, int unit, int entry, const char* value) {
    p.screens.current_screen = screen_of_code(screen);
    p.screens.sel_unit = unit_no(unit);
    p.screens.sel_entry = entry;
    // The value must be stored before load_field() runs, because that copies it into the edit
    // buffers. A nullptr leaves the text from the field tables.
    if (value != nullptr) set_field_text(selected_field(p), value);
    cursor_to_field_start(p);
    con().write_text(selected_field(p).value);
    // Writing the text moved the cursor to its end, so it is put back before the first key.
    cursor_to_field_start(p);
    load_field(p);
  }
  void keys(const std::vector<int>& codes) {
    for (int c : codes) {
      if (c == kRight) {
        platform.press(keys::kRight);
      } else if (c == kLeft) {
        platform.press(keys::kLeft);
      } else {
        platform.type(c);
      }
      // Each key is handled before the next is queued, so a list acts like separate keystrokes.
      dispatch_key(p);
    }
  }
  // Reads the screen cells and not the stored value, because during an edit the two can differ.
  std::string field_text(int n) {
    const FieldDesc& f = selected_field(p);
    return text(f.row, f.col, n);
  }
};

std::vector<int> chars(const char* s) { return std::vector<int>(s, s + std::strlen(s)); }

// One row of the table: the field, its value, the keys, and the state they must leave behind.
struct KeyCase {
  const char* name;
  int screen, unit, entry;
  const char* value;
  std::vector<int> keys;
  // The buffer holds only what was typed, while the cells keep the rest of the old value. Typing
  // ab over 6175.0 gives the buffer AB but shows AB75.0.
  const char* buffer;  // edit_buffer afterwards
  const char* shown;   // the field's cells afterwards (as many as the text has)
  // Counted from 1, so it is one more than the index where the next character goes into the
  // buffer.
  int edit_pos;
  bool active;  // field_edit_active, and the edit_hold of the unit alone
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class EditKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(EditKeys, LeaveTextCursorAndHold) {
  const KeyCase& c = GetParam();
  EditFixture fx;
  // Only unit A gets programmed pre-selects. Stepping there goes from 1 to 3 and wraps back to 1,
  // skipping 2, while the same key on unit B finds nothing to step to.
  fx.p.link.preselect_programmed[Unit::A][0] = 1;  // pre-selects 1 and 3 programmed
  fx.p.link.preselect_programmed[Unit::A][2] = 1;
  fx.select(c.screen, c.unit, c.entry, c.value);
  fx.keys(c.keys);
  EXPECT_STREQ(fx.p.commands.edit_buffer, c.buffer);
  EXPECT_EQ(fx.field_text(static_cast<int>(std::strlen(c.shown))), c.shown);
  EXPECT_EQ(fx.p.screens.edit_pos, c.edit_pos);
  EXPECT_EQ(fx.p.commands.edit_ptr, static_cast<std::size_t>(c.edit_pos - 1));
  const FieldDesc& f = selected_field(fx.p);
  EXPECT_EQ(fx.con().cursor_row(), f.row);
  // After the last character the cursor may stand just behind the field but no further, hence the
  // limit to the field's width.
  EXPECT_EQ(fx.con().cursor_col(), f.col + std::min(c.edit_pos - 1, static_cast<int>(f.width)));
  EXPECT_EQ(fx.p.commands.field_edit_active, c.active ? 1 : 0);
  // Checks every unit, so that a hold set on the wrong one is caught as well as a missing one.
  for (Unit u : kUnits)
    EXPECT_EQ(fx.p.commands.edit_hold[u], c.active && u == unit_no(c.unit) ? 1 : 0) << "unit " << u;
}

// Some rows worth tracing: 12345 in a four-character field fills 1234, then the 5 overwrites the 4
// and gives 1235. With 7, Right, 8 on 6175.0, Right takes the old 1 into the buffer, giving 718.
// After Space and Esc on AUTO the cells show AUTO again but the buffer still holds MAN, so the
// next Space steps on from MAN and arrives at AUTO.
const KeyCase kKeyCases[] = {
    {"LettersAreUpperCased", 1, 1, 0, "6175.0", chars("ab"), "AB", "AB75.0", 3, true},
    {"AFifthCharacterReplacesTheFourth", 1, 1, 2, "12.5", chars("12345"), "1235", "1235", 5, true},
    {"UlmStepsFromAutoToMan", 1, 0, 1, "AUTO", {' '}, "MAN ", "MAN ", 1, true},
    {"UlsStepsToTheOtherTransceiver", 1, 0, 0, "A", {' '}, "B", "B", 1, true},
    {"RfStepsOnOffWarmUp", 1, 2, 1, "ON", {' ', ' ', ' '}, "ON ", "ON ", 1, true},
    {"UcfTakesSpaceAsABlank", 1, 1, 0, "6175.0", {' '}, " ", " 175.0", 2, true},
    {"SpaceAwayFromTheStartIsABlank", 1, 0, 1, "AUTO", {kRight, ' '}, "A ", "A TO", 3, true},
    {"NaTakesNeitherCharactersNorSpace", 1, 1, 1, "N/A", {'x', ' '}, "N/A", "N/A", 1, false},
    {"SelStepsToTheNextProgrammedPreselect", 1, 1, 5, "1", {' '}, "3   ", "3   ", 1, true},
    {"SelWrapsToTheFirstProgrammedPreselect", 1, 1, 5, "3", {' '}, "1   ", "1   ", 1, true},
    {"SelOfAUnitWithoutPreselectsStaysButOpensTheEdit", 1, 2, 5, "1", {' '}, "1", "1", 1, true},
    {"BackspaceTakesTheTypedCharacterBack", 1, 1, 0, "6175.0", {'9', 8}, "", " 175.0", 1, true},
    {"BackspaceAtTheStartDoesNothing", 1, 1, 0, "6175.0", {8}, "6175.0", "6175.0", 1, false},
    {"EscShowsTheValueAgain", 1, 0, 1, "AUTO", {' ', 27}, "MAN ", "AUTO", 1, false},
    {"AfterEscSpaceStepsFromTheAbandonedText", 1, 0, 1, "AUTO", {' ', 27, ' '}, "AUTO", "AUTO", 1,
     true},
    {"PreselectActionStepsNoProgClr", 2, 2, 12, "NO  ", {' ', ' ', ' '}, "NO  ", "NO  ", 1, true},
    {"BaudStepsFrom19200To300", 3, 0, 1, "19200", {' '}, "300  ", "300  ", 1, true},
    {"BaudStepsFrom1200To2400", 3, 1, 1, "1200", {' '}, "2400 ", "2400 ", 1, true},
    {"ParityStepsEvenOddNone", 3, 2, 2, "EV", {' ', ' ', ' '}, "EV", "EV", 1, true},
    {"AcquireStepsToYes", 3, 1, 3, "NO", {' '}, "YES", "YES   ", 1, true},
    {"LockSteps", 3, 0, 4, "EN", {' '}, "LK", "LK", 1, true},
    {"RswSteps", 3, 1, 6, "DEP", {' '}, "INDEP", "INDEP", 1, true},
    {"LfeSteps", 3, 2, 7, "ON", {' '}, "OFF", "OFF", 1, true},
    {"ClnaStepsToCal", 3, 1, 9, "NO", {' '}, "CAL", "CAL", 1, true},
    {"XfeSteps", 3, 1, 10, "OFF", {' '}, "ON ", "ON ", 1, true},
    {"AddressTakesSpaceAsABlank", 3, 0, 0, "1", {' '}, " ", " ", 2, true},
    {"TypingAfterTheCursorMovedRightKeepsTheCharactersBetween", 1, 1, 0, "6175.0",
     {'7', kRight, '8'}, "718", "7185.0", 4, true},
    {"LeftFromTheStartWrapsToTheLastPosition", 1, 1, 2, "12.5", {kLeft, '9'}, "12.9", "12.9", 5,
     true},
};

// The row's name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, EditKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EditKeysRules, SteppingParityLeavesThePortsParityAlone) {
  EditFixture fx;
  fx.p.core.config.user_ps = ParityIndex::Even7;
  fx.select(3, 0, 2, "EV");
  // Space steps the text away from EV and Esc shows it again; the configured parity must not
  // follow either of them.
  fx.keys({' ', 27});
  EXPECT_EQ(fx.p.core.config.user_ps, ParityIndex::Even7);
  EXPECT_EQ(fx.field_text(2), "EV");
}

TEST(EditKeysRules, SelectionKeysAreRefusedWhileAnEditIsOpen) {
  EditFixture fx;
  fx.select(1, 1, 0, "6175.0");
  // The digit opens the edit; the Tab after it, like Down and Home below, must then leave the
  // selection where it is.
  fx.keys({'1', 9});
  fx.platform.press(keys::kDown);
  dispatch_key(fx.p);
  fx.platform.press(keys::kHome);
  dispatch_key(fx.p);
  EXPECT_EQ(fx.p.screens.sel_unit, Unit::A);
  EXPECT_EQ(fx.p.screens.sel_entry, 0);
  EXPECT_EQ(fx.p.commands.field_edit_active, 1);
}

TEST(EditKeysRules, EscColoursAValueHoldingASlashDimOnTheStatusPage) {
  EditFixture fx;
  fx.select(1, 1, 0, "N/A");
  // The edit is opened by hand, without typing, so that Esc has something to leave while the value
  // still reads N/A.
  fx.p.commands.field_edit_active = 1;
  fx.keys({27});
  const FieldDesc& f = selected_field(fx.p);
  EXPECT_EQ(fx.colour(f.row, f.col), fx.p.core.colours.dim_colour);
  // The same value on page 3 gets the ordinary selection colour, so the dim colour depends on the
  // page as well as on the slash.
  fx.select(3, 1, 5, "N/A");
  fx.p.commands.field_edit_active = 1;
  fx.keys({27});
  const FieldDesc& g = selected_field(fx.p);
  EXPECT_EQ(fx.colour(g.row, g.col), fx.p.core.colours.select_colour);
}

TEST(EditKeysRules, EscBlanksEveryTypedCharacterOfAWideField) {
  EditFixture fx;
  fx.select(1, 1, 0, "6175.0");
  fx.keys(chars("1234567"));
  fx.keys({27});
  // The value has six characters but seven were typed, so the seventh cell must come back blank.
  EXPECT_EQ(fx.field_text(7), "6175.0 ");
}

// A platform that notes what the selected field shows while the program pauses.
class PausePlatform : public TestPlatform {
 public:
  Program* program = nullptr;
  std::string during;
  int colour = -1;
  int keys_during = -1;
  void idle_ignoring_keys(int64_t deadline_us) override {
    // Only the first idle call with a program set is recorded; later ones find the text filled and
    // just pass through.
    if (program != nullptr && during.empty()) {
      const FieldDesc& f = selected_field(*program);
      for (int i = 0; i < 9; ++i) during.push_back(static_cast<char>(console().cell(f.row, f.col + i).ch));
      colour = console().cell(f.row, f.col).colour;
      keys_during = static_cast<int>(keys_left());
    }
    // Recording only watches: the base class still handles the idle, so the pause runs on to its
    // deadline.
    TestPlatform::idle_ignoring_keys(deadline_us);
  }
};

TEST(ErrFlash, EnterOnAnUneditedFieldShowsErrForAMomentAndSendsNothing) {
  struct Case {
    bool redundant;
    int screen, unit, entry;
    const char* value;
    const char* during;  // nine cells from the field's start during the pause
    int after_colour_role;  // 0 select, 1 dim
  };
  for (const Case& c : {Case{true, 1, 0, 1, "AUTO", "ERR     3", 0},
                        Case{true, 1, 1, 0, "6175.0", "ERR     3", 0},
                        Case{false, 3, 1, 5, "N/A", "ERR     ", 1}}) {
    // The platform has to be the recording one, so the program is set up by hand here and not by
    // the fixture.
    PausePlatform platform;
    Program p{platform};
    p.core.config.redundant_flag = c.redundant;
    p.core.colours = kStandardColours;
    init_field_tables(p);
    platform.console().set_video_mode(1);
    p.screens.current_screen = screen_of_code(c.screen);
    p.screens.sel_unit = unit_no(c.unit);
    p.screens.sel_entry = c.entry;
    set_field_text(selected_field(p), c.value);
    const FieldDesc& f = selected_field(p);
    // A character just behind the blanks must survive them.
    platform.console().set_text_position(f.row, f.col + 8);
    platform.console().write_text("3");
    cursor_to_field_start(p);
    load_field(p);
    cursor_right(p);  // the cursor need not stand at the field's start
    p.link.reply_countdown = 20;  // a reply still awaited keeps its countdown
    p.link.reply_timer = 5;
    // Attached only after the setup, so that nothing before the Enter can be taken for the pause.
    platform.program = &p;
    platform.type(13);
    platform.type('x');
    dispatch_key(p);
    // Compares only as many cells as the expected text has, which leaves the ninth cell out for
    // the third case.
    EXPECT_EQ(platform.during.substr(0, std::strlen(c.during)), c.during) << c.value;
    EXPECT_EQ(platform.colour, p.core.colours.alarm_colour);
    // Enter has already been taken, so the one key left is the x queued behind it.
    EXPECT_EQ(platform.keys_during, 1) << "keys are not read during the pause";
    // The pause lasts 27 ticks at 18.2 per second, about 1.48 seconds on the platform's clock; the
    // 1 allows for rounding.
    EXPECT_GE(platform.monotonic_us(), 27 * 1'000'000 / 18.2 - 1);
    EXPECT_LE(platform.idles, 40) << "the pause idles, it does not spin";
    EXPECT_EQ(p.link.reply_countdown, 20);
    EXPECT_EQ(p.link.reply_timer, 5);
    EXPECT_EQ(p.link.command_outstanding, 0) << "nothing is sent";
    std::string after;
    for (std::size_t i = 0; i < std::strlen(c.value); ++i)
      after.push_back(static_cast<char>(platform.console().cell(f.row, f.col + static_cast<int>(i)).ch));
    EXPECT_EQ(after, c.value);
    const int want = c.after_colour_role == 1 ? p.core.colours.dim_colour : p.core.colours.select_colour;
    EXPECT_EQ(platform.console().cell(f.row, f.col).colour, want);
    EXPECT_EQ(p.screens.edit_pos, 1);
    EXPECT_EQ(platform.console().cursor_col(), f.col);
  }
}

}  // namespace
}  // namespace zeltra::test
