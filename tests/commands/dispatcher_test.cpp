/*
 * Drives the key dispatcher with queued keys and checks what each one does to the program state
 * and to the screen cells. A test puts the program on a page, queues a key on the fake platform
 * and calls dispatch_key(), which takes it from there. The page shown and an open field edit
 * decide whether a key acts or is ignored, so many tests repeat the same keys under different
 * pages. The last part leaves keys aside and checks how fill_comm_texts() turns the configuration
 * into the address, baud and parity fields.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>

#include "commands/dispatcher.h"
#include "platform/keys.h"
#include "screens/pages.h"
#include "screens_fixture.h"
#include "state/fields.h"

namespace zeltra::test {
namespace {

// Builds the status page up front, so a test starts with a selected field and a drawn screen.
// Tests that only assign current_screen afterwards change the page number, not what is drawn.
struct KeysFixture : ScreenFixture {
  explicit KeysFixture(bool redundant = true) : ScreenFixture(redundant) {
    build_status_screen(p);
  }
  // Extended keys go in by scan code and character keys through type(). Both dispatch at once, so
  // one call handles exactly one key and leaves the queue empty for the next.
  void press(int scan) {
    platform.press(scan);
    dispatch_key(p);
  }
  void type(int ch) {
    platform.type(ch);
    dispatch_key(p);
  }
};

TEST(Dispatch, ExtendedKeyAlwaysConsumesTwoCodes) {
  for (int screen = 1; screen <= 6; ++screen) {
    for (int scan : {keys::kUnknown, 0x01, keys::kF8, keys::kAltS, keys::kF1, keys::kHome}) {
      KeysFixture fx;
      fx.p.screens.current_screen = screen_of_code(screen);
      fx.platform.press(scan);
      // The extra character shows where reading stops: an extended key that took one code too few
      // or too many would not leave exactly this one key in the queue.
      fx.platform.type('z');
      dispatch_key(fx.p);
      EXPECT_EQ(fx.platform.keys_left(), 1u) << "screen " << screen << " scan " << scan;
      EXPECT_EQ(fx.p.commands.last_key[0], scan);
      EXPECT_EQ(fx.p.commands.last_key[1], 0);
    }
  }
}

TEST(Dispatch, F7ExitsEverywhereButTheKeyPage) {
  for (int screen = 1; screen <= 6; ++screen) {
    for (bool edit : {false, true}) {
      KeysFixture fx;
      fx.p.screens.current_screen = screen_of_code(screen);
      fx.p.commands.field_edit_active = edit ? 1 : 0;
      fx.press(keys::kF7);
      // Screen 6 is the one page that keeps the program running; an open edit makes no difference
      // on any of the six.
      EXPECT_EQ(fx.p.core.exit_requested, screen == 6 ? 0 : 1) << "screen " << screen;
    }
  }
}

TEST(Dispatch, F1FromEachPageRebuildsTheStatusPageAndRestartsPolling) {
  for (int screen : {1, 2, 3, 4, 5}) {
    KeysFixture fx;
    fx.p.screens.current_screen = screen_of_code(screen);
    // Each value set here differs from what is expected after F1, so a handler that forgot one of
    // them would fail. The slot flags start the opposite way round: the switch goes from 1 to 0
    // and unit A from 0 to 1.
    fx.p.screens.sel_unit = Unit::B;
    fx.p.screens.sel_entry = 3;
    fx.p.core.tick_counter = 9;
    fx.p.core.switch_slot_done = 1;
    fx.p.core.unit_a_slot_done = 0;
    fx.p.link.unit_b_step = 4;
    update_field(status_field(fx.p, Unit::Switch, 3), "MAN");
    fx.press(keys::kF1);
    EXPECT_EQ(fx.p.screens.current_screen, Screen::Status);
    EXPECT_EQ(fx.p.screens.sel_unit, Unit::Switch);
    EXPECT_EQ(fx.p.screens.sel_entry, 0);
    // The field was changed before F1 and is read from the screen cells here, which shows that the
    // rebuilt page draws the stored values and not the initial placeholders.
    EXPECT_EQ(fx.text(10, 10, 4), "MAN ");
    EXPECT_STREQ(fx.p.commands.edit_base, "X  ");
    EXPECT_EQ(fx.p.core.tick_counter, 0);
    EXPECT_EQ(fx.p.core.switch_slot_done, 0);
    EXPECT_EQ(fx.p.core.unit_a_slot_done, 1);
    EXPECT_EQ(fx.p.core.unit_b_slot_done, 1);
    EXPECT_EQ(fx.p.link.unit_b_step, 1);
  }
}

TEST(Dispatch, F2AndF3BuildTheirPages) {
  KeysFixture fx;
  fx.p.core.tick_counter = 7;
  fx.press(keys::kF2);
  EXPECT_EQ(fx.p.screens.current_screen, Screen::Preselect);
  EXPECT_EQ(fx.text(1, 18, 43), "REDUNDANT CONFIGURATION - PRE-SELECT SCREEN");
  EXPECT_STREQ(fx.p.commands.edit_buffer, "NO  ");
  EXPECT_EQ(fx.p.core.tick_counter, 0);
  fx.press(keys::kDown);
  // One Down from the field that the page opens on lands on entry 6.
  EXPECT_EQ(fx.p.screens.sel_entry, 6);
  fx.press(keys::kF3);
  EXPECT_EQ(fx.p.screens.current_screen, Screen::CommUtil);
  EXPECT_EQ(fx.p.screens.sel_unit, Unit::Switch);
  EXPECT_STREQ(fx.p.commands.edit_buffer, "X  ");
  // F6 clears fault marks on the status page only.
  status_field(fx.p, Unit::A, 20).fault_latched = 1;
  fx.press(keys::kF6);
  EXPECT_EQ(status_field(fx.p, Unit::A, 20).fault_latched, 1);
}

// With an edit open, neither the page, the selection, the tick counter nor the fault request may
// move. The starting entry 2 and tick count 5 are there so that a reset to 0 would be noticed.
TEST(Dispatch, PageKeysAreRefusedDuringAnEdit) {
  KeysFixture fx;
  fx.p.commands.field_edit_active = 1;
  fx.p.screens.sel_entry = 2;
  fx.p.core.tick_counter = 5;
  for (int scan : {keys::kF1, keys::kF2, keys::kF3, keys::kF4, keys::kAltX, keys::kF5,
                   keys::kF6, keys::kHome, keys::kUp, keys::kDown}) {
    fx.press(scan);
    EXPECT_EQ(fx.p.screens.current_screen, Screen::Status) << scan;
    EXPECT_EQ(fx.p.screens.sel_entry, 2) << scan;
  }
  fx.type(keys::kTab);
  EXPECT_EQ(fx.p.screens.sel_unit, Unit::Switch);
  EXPECT_EQ(fx.p.link.fault_reread_request, 0);
  EXPECT_EQ(fx.p.core.tick_counter, 5);
  // Left and Right still move inside the field.
  fx.press(keys::kRight);
  EXPECT_EQ(fx.p.screens.edit_pos, 2);
}

TEST(Dispatch, ArrowsHomeAndTabOnTheStatusPage) {
  KeysFixture fx;
  fx.press(keys::kDown);
  EXPECT_EQ(fx.p.screens.sel_entry, 1);
  EXPECT_STREQ(fx.p.commands.edit_buffer, "XXXX");
  fx.press(keys::kUp);
  // The first Up goes from entry 1 back to 0; the second wraps backwards past the switch column to
  // the last entry of unit B.
  fx.press(keys::kUp);
  EXPECT_EQ(fx.p.screens.sel_unit, Unit::B);
  EXPECT_EQ(fx.p.screens.sel_entry, 5);
  fx.type(keys::kTab);
  EXPECT_EQ(fx.p.screens.sel_unit, Unit::Switch);
  EXPECT_EQ(fx.p.screens.sel_entry, 0);
  fx.type(keys::kTab);
  EXPECT_EQ(fx.p.screens.sel_unit, Unit::A);
  EXPECT_EQ(fx.con().cursor_col(), 35);
  fx.press(keys::kDown);
  fx.press(keys::kHome);
  EXPECT_EQ(fx.p.screens.sel_unit, Unit::Switch);
  EXPECT_EQ(fx.p.screens.sel_entry, 0);
  EXPECT_EQ(fx.con().cursor_row(), 7);
  EXPECT_EQ(fx.con().cursor_col(), 10);
  fx.press(keys::kRight);
  fx.press(keys::kLeft);
  fx.press(keys::kLeft);
  EXPECT_EQ(fx.p.screens.edit_pos, 3);  // from position 1 to the last of 3
}

TEST(Dispatch, F6ClearsFaultMarksOnlyOnTheStatusPage) {
  KeysFixture fx;
  status_field(fx.p, Unit::A, 20).fault_latched = 1;
  fx.p.screens.current_screen = Screen::FaultLog;
  fx.press(keys::kF6);
  EXPECT_EQ(status_field(fx.p, Unit::A, 20).fault_latched, 1);
  EXPECT_EQ(fx.p.link.fault_reread_request, 0);
  fx.p.screens.current_screen = Screen::Status;
  // Marked as shown beforehand, so that the 0 expected below can only come from F6 asking for a
  // redraw.
  for (auto& f : fx.p.screens.status_fields) f.shown = 1;
  fx.press(keys::kF6);
  EXPECT_EQ(status_field(fx.p, Unit::A, 20).fault_latched, 0);
  EXPECT_EQ(status_field(fx.p, Unit::A, 20).shown, 0);
  EXPECT_EQ(fx.p.link.fault_reread_request, 1);
}

TEST(Dispatch, FaultLogKeys) {
  KeysFixture fx;
  // The temporary stream is closed at the end of this statement, so the three records are in the
  // file before load_fault_log() reads it. Records are numbered from the oldest, which makes the
  // last line number 3, the one selected when the page opens.
  std::ofstream("zeltra.flt") << "a\tb\tc\tone\na\tb\tc\ttwo\na\tb\tc\tthree\n";
  load_fault_log(fx.p);
  fx.press(keys::kF5);
  FaultLog& log = fx.p.screens.fault_log;
  EXPECT_EQ(fx.p.screens.current_screen, Screen::FaultLog);
  EXPECT_EQ(log.fault_selected_number, 3);
  fx.press(keys::kDown);
  EXPECT_EQ(log.fault_selected_number, 2);
  fx.press(keys::kUp);
  EXPECT_EQ(log.fault_selected_number, 3);
  // Page Down, Home, End and Page Up on one page of records: oldest, newest, oldest, newest.
  for (auto [scan, selected] : {std::pair{keys::kPgDn, 1}, {keys::kHome, 3}, {keys::kEnd, 1},
                                {keys::kPgUp, 3}}) {
    fx.press(scan);
    EXPECT_EQ(log.fault_selected_number, selected) << scan;
  }
  // F8 removes a single record, three becoming two, while F9 further down empties the list.
  fx.press(keys::kF8);
  EXPECT_EQ(log.records.size(), 2u);
  // On the status page F8 and F9 do nothing.
  fx.press(keys::kF1);
  fx.press(keys::kF8);
  fx.press(keys::kF9);
  EXPECT_EQ(log.records.size(), 2u);
  fx.press(keys::kF5);
  fx.press(keys::kF9);
  EXPECT_TRUE(log.records.empty());
  EXPECT_EQ(fx.p.screens.current_screen, Screen::FaultLog);
  // Empty log: the list keys change nothing.
  for (int scan : {keys::kUp, keys::kDown, keys::kF8, keys::kF9}) fx.press(scan);
  EXPECT_TRUE(log.records.empty());
  EXPECT_EQ(fx.text(7, 44, 9), "No Faults");
}

TEST(Dispatch, KeyDefinitionPageIgnoresPageKeys) {
  KeysFixture fx;
  fx.p.screens.current_screen = Screen::Keys;
  for (int scan : {keys::kF1, keys::kF2, keys::kF3, keys::kF5, keys::kF6, keys::kF7,
                   keys::kF8, keys::kF9, keys::kUp, keys::kHome})
    fx.press(scan);
  EXPECT_EQ(fx.p.screens.current_screen, Screen::Keys);
  EXPECT_EQ(fx.p.core.exit_requested, 0);
}

TEST(Dispatch, CharacterKeysOffTheFieldPagesDoNothing) {
  KeysFixture fx;
  fx.p.screens.current_screen = Screen::FaultLog;
  // The generation is compared instead of single cells, so a write anywhere on the console would
  // show up.
  const uint64_t before = fx.con().generation();
  for (int ch : {int{'a'}, keys::kTab, keys::kEnter, keys::kEsc, keys::kSpace, keys::kBackspace, 200})
    fx.type(ch);
  EXPECT_EQ(fx.con().generation(), before);
  EXPECT_EQ(fx.p.screens.current_screen, Screen::FaultLog);
}

// One configuration and the nine texts it must give. A text still equal to its placeholder, such
// as XX or XXXX, means that the field was left alone.
struct CommCase {
  bool redundant;
  int addr;
  const char* baud;
  int parity;
  const char* want[3][3];  // [unit][address, baud, parity]
};

void PrintTo(const CommCase& c, std::ostream* os) {
  *os << (c.redundant ? "redundant" : "single") << " address " << c.addr;
}

class FillCommTexts : public ::testing::TestWithParam<CommCase> {};

TEST_P(FillCommTexts, FromTheConfiguration) {
  const CommCase& c = GetParam();
  ScreenFixture fx(c.redundant);
  fx.p.core.config.user_addr = c.addr;
  fx.p.core.config.baud_text = c.baud;
  fx.p.core.config.user_ps = parity_no(c.parity);
  fill_comm_texts(fx.p);
  // In a redundant setup the three units take consecutive addresses, so 7 gives 7, 8 and 9. 253 is
  // the highest start that fills all three; from 254 on both followers keep their placeholders,
  // though baud and parity are still filled in.
  for (Unit u : kUnits)
    for (int e = 0; e < 3; ++e)
      EXPECT_STREQ(comm_field(fx.p, u, e).value, c.want[unit_index(u)][e]) << "unit " << u << " entry " << e;
}

// In the single configurations only the middle unit is filled, and with the configured address
// itself: 12 stays 12. The address 65535 does not fit there, so that field keeps its placeholder
// while its baud and parity are set.
INSTANTIATE_TEST_SUITE_P(
    Configurations, FillCommTexts,
    ::testing::Values(
        CommCase{true, 7, "9600", 0, {{"7", "9600", "EV"}, {"8", "9600", "EV"}, {"9", "9600", "EV"}}},
        CommCase{true, 253, "19200", 1,
                 {{"253", "19200", "OD"}, {"254", "19200", "OD"}, {"255", "19200", "OD"}}},
        CommCase{true, 254, "300", 2, {{"254", "300", "NO"}, {"XX ", "300", "NO"}, {"XXX", "300", "NO"}}},
        // A parity outside the three cannot be stored any more (the settings file's rules
        // keep the last one), so the highest address carries a parity of the list.
        CommCase{true, 255, "1200", 2,
                 {{"255", "1200", "NO"}, {"XX ", "1200", "NO"}, {"XXX", "1200", "NO"}}},
        // An address too long for its field keeps the initial text.
        CommCase{true, 4000, "2400", 0,
                 {{"X  ", "2400", "EV"}, {"XX ", "2400", "EV"}, {"XXX", "2400", "EV"}}},
        CommCase{false, 12, "4800", 2,
                 {{"X  ", "XXXX ", "XX"}, {"12", "4800", "NO"}, {"XXX", "XXXX ", "XX"}}},
        CommCase{false, 65535, "600", 1,
                 {{"X  ", "XXXX ", "XX"}, {"XX ", "600", "OD"}, {"XXX", "XXXX ", "XX"}}}));

}  // namespace
}  // namespace zeltra::test
