// Every settable field of the three pages, in both set-ups, from the keyboard: the frame that
// goes out, the equipment model's new state and the value the page shows after confirmation.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/keys.h"
#include "program_fixture.h"
#include "state/fields.h"

namespace zeltra::integration {
namespace {

using sim::Equipment;
using sim::UnitId;

// One row of the table: the keys to press and the three results checked afterwards. UnitBRf, for
// instance, presses Home, Tab twice, Down, space and Enter on F1's page; "3/RF_OFF" must go out,
// Unit B's transceiver must have its RF off, and entry 1 of unit 2 must read "OFF".
struct SettingCase {
  // Also the test's name in gtest, so it must be unique in the table and hold only letters, digits
  // and underscores.
  const char* name;
  bool redundant;
  // The test turns this into a screen by its distance from F1.
  int page;  // scan code of F1, F2 or F3
  // 'h' Home, 'd' Down, any other character typed, one key a second.
  const char* keys;
  // Redundant rows address the switch unit as 1, Unit A as 2 and Unit B as 3; single rows address
  // their one unit as 1. ASA and ASB go to the switch unit even when, as in UnitBAddress, the
  // field edited stands in Unit B's column.
  const char* frame;  // without "<" and CR
  // Unit 0 is the switch unit, 1 is Unit A or the single unit, 2 is Unit B. The entry equals the
  // number of Downs in `keys`, except on the pre-select page, where one Down reaches entry 6.
  int unit, entry;    // the field, whose value afterwards is `shown`
  // Compared whole, so padding counts: "NO  " and "NO " are different values.
  const char* shown;
  // Left empty by nullptr, as in SingleClna, where only the frame and the shown value are checked.
  std::function<bool(const Equipment&)> took;
};

void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }

// The single set-up's one transceiver is this one too, so single rows look at it through a().
const sim::Transceiver& a(const Equipment& e) { return e.transceiver(UnitId::A); }
const sim::Transceiver& b(const Equipment& e) { return e.transceiver(UnitId::B); }
const sim::SwitchUnit& s(const Equipment& e) { return e.switch_unit(); }

// Space steps a field on from its present value, so rows that use it depend on the state the
// equipment model starts in. The pre-select rows count the steps: one space sends PGM_2, two send
// CPGM_1, and both fields read "NO  " afterwards though the model's programmed flags end up
// different.
const SettingCase kCases[] = {
    // Status page, redundant.
    {"SwitchUls", true, keys::kF1, "h \r", "1/ULS_B", 0, 0, "B",
     [](const Equipment& e) { return !s(e).uplink_on_a; }},
    {"SwitchUlm", true, keys::kF1, "hd \r", "1/ULM_MAN", 0, 1, "MAN",
     [](const Equipment& e) { return !s(e).uplink_auto; }},
    {"SwitchDls", true, keys::kF1, "hdd \r", "1/DLS_B", 0, 2, "B",
     [](const Equipment& e) { return !s(e).downlink_on_a; }},
    {"SwitchDlm", true, keys::kF1, "hddd \r", "1/DLM_MAN", 0, 3, "MAN",
     [](const Equipment& e) { return !s(e).downlink_auto; }},
    {"SwitchAsa", true, keys::kF1, "hdddd7\r", "1/ASA_7", 0, 4, "7",
     [](const Equipment& e) { return a(e).address == 7; }},
    {"SwitchAsb", true, keys::kF1, "hddddd8\r", "1/ASB_8", 0, 5, "8",
     [](const Equipment& e) { return b(e).address == 8; }},
    {"UnitAUcf", true, keys::kF1, "h\t6200.0\r", "2/UCF_6200.0", 1, 0, "6200.0",
     [](const Equipment& e) { return a(e).ucf_tenths == 62000; }},
    {"UnitBRf", true, keys::kF1, "h\t\td \r", "3/RF_OFF", 2, 1, "OFF",
     [](const Equipment& e) { return b(e).rf == sim::Rf::Off; }},
    {"UnitAUca", true, keys::kF1, "h\tdd10.0\r", "2/UCA_10.0", 1, 2, "10.0",
     [](const Equipment& e) { return a(e).uca_tenths == 100; }},
    {"UnitBDcf", true, keys::kF1, "h\t\tddd3975.0\r", "3/DCF_3975.0", 2, 3, "3975.0",
     [](const Equipment& e) { return b(e).dcf_tenths == 39750; }},
    {"UnitADca", true, keys::kF1, "h\tdddd5.0\r", "2/DCA_5.0", 1, 4, "5.0",
     [](const Equipment& e) { return a(e).dca_tenths == 50; }},
    {"UnitBSelStepsToTheNextProgrammed", true, keys::kF1, "h\t\tddddd \r", "3/SEL_3", 2, 5, "3",
     [](const Equipment& e) { return b(e).sel == 3 && b(e).ucf_tenths == 62000; }},
    // Status page, single.
    {"SingleUcf", false, keys::kF1, "h6300.0\r", "1/UCF_6300.0", 1, 0, "6300.0",
     [](const Equipment& e) { return a(e).ucf_tenths == 63000; }},
    {"SingleRf", false, keys::kF1, "hd \r", "1/RF_OFF", 1, 1, "OFF",
     [](const Equipment& e) { return a(e).rf == sim::Rf::Off; }},
    {"SingleSel", false, keys::kF1, "hddddd \r", "1/SEL_3", 1, 5, "3",
     [](const Equipment& e) { return a(e).sel == 3; }},
    // Pre-select page.
    {"UnitBProgramsPreselect2", true, keys::kF2, "h\td \r", "3/PGM_2", 2, 6, "NO  ",
     [](const Equipment& e) { return b(e).preselects[1].programmed; }},
    {"UnitAClearsPreselect1", true, keys::kF2, "h  \r", "2/CPGM_1", 1, 0, "NO  ",
     [](const Equipment& e) { return !a(e).preselects[0].programmed; }},
    {"SingleProgramsPreselect2", false, keys::kF2, "hd \r", "1/PGM_2", 1, 6, "NO  ",
     [](const Equipment& e) { return a(e).preselects[1].programmed; }},
    // Comm/util page, redundant.
    {"SwitchParityLeadsThePort", true, keys::kF3, "hdd \r", "1/PS_OD", 0, 2, "OD",
     [](const Equipment& e) { return s(e).port.parity == Parity::Odd; }},
    {"SwitchLock", true, keys::kF3, "hdddd \r", "1/LM_LK", 0, 4, "LK",
     [](const Equipment& e) { return s(e).locked; }},
    {"UnitBAddress", true, keys::kF3, "h\t\t9\r", "1/ASB_9", 2, 0, "9",
     [](const Equipment& e) { return b(e).address == 9; }},
    {"UnitABaud", true, keys::kF3, "h\td \r", "2/BR_19200", 1, 1, "19200",
     [](const Equipment& e) { return a(e).port.baud == 19200; }},
    {"UnitBParity", true, keys::kF3, "h\t\tdd \r", "3/PS_OD", 2, 2, "OD",
     [](const Equipment& e) { return b(e).port.parity == Parity::Odd; }},
    {"UnitARfj", true, keys::kF3, "h\tddddd12\r", "2/RFJ_12", 1, 5, "12",
     [](const Equipment& e) { return a(e).rfj == 12; }},
    {"UnitBRsw", true, keys::kF3, "h\t\tdddddd \r", "3/RSW_INDEP", 2, 6, "INDEP",
     [](const Equipment& e) { return !b(e).rsw_dep; }},
    {"UnitBLpe", true, keys::kF3, "h\t\tdddddddd \r", "3/LPE_ON", 2, 8, "ON",
     [](const Equipment& e) { return b(e).lpe; }},
    {"UnitAXfe", true, keys::kF3, "h\tdddddddddd \r", "2/XFE_ON", 1, 10, "ON",
     [](const Equipment& e) { return a(e).xfe; }},
    // Comm/util page, single.
    {"SingleAddress", false, keys::kF3, "h5\r", "1/AS_5", 1, 0, "5",
     [](const Equipment& e) { return a(e).address == 5; }},
    {"SingleBaud", false, keys::kF3, "hd \r", "1/BR_19200", 1, 1, "19200",
     [](const Equipment& e) { return a(e).port.baud == 19200; }},
    {"SingleLock", false, keys::kF3, "hdddd \r", "1/LM_LK", 1, 4, "LK",
     [](const Equipment& e) { return a(e).locked; }},
    {"SingleLfe", false, keys::kF3, "hddddddd \r", "1/LFE_ON", 1, 7, "ON",
     [](const Equipment& e) { return a(e).lfe; }},
    {"SingleClna", false, keys::kF3, "hddddddddd \r", "1/CLNA_", 1, 9, "NO ", nullptr},
};

class EverySetting : public ProgramOnTheLine, public ::testing::WithParamInterface<SettingCase> {};

// Plays one row against a freshly started program, so no row depends on what another has set.
TEST_P(EverySetting, IsSentTakenAndShown) {
  const SettingCase& c = GetParam();
  start(c.redundant);
  run_for(10 * kSecond);
  vp.key_at(vp.elapsed_us() + kSecond / 10, c.page);
  run_for(15 * kSecond);
  // Only frames sent after this point count, so start-up and page-change traffic can't satisfy the
  // check.
  const std::size_t mark = frames().size();
  for (const char* k = c.keys; *k != '\0'; ++k) {
    // The key falls a tenth of a second into the run below, which leaves it nine tenths before the
    // next key is set.
    const int64_t at = vp.elapsed_us() + kSecond / 10;
    if (*k == 'h') {
      vp.key_at(at, keys::kHome);
    } else if (*k == 'd') {
      vp.key_at(at, keys::kDown);
    } else {
      // Tab, space and Enter come through here as well as digits and the decimal point.
      vp.type_at(at, std::string(1, *k));
    }
    run_for(kSecond);
  }
  // Leaves time after Enter for the exchange with the unit and for the field to be shown again.
  run_for(8 * kSecond);
  const auto sent = frames(mark);
  // Searched for anywhere among the frames, because other traffic may go out before or after it.
  EXPECT_NE(std::find(sent.begin(), sent.end(), c.frame), sent.end()) << c.frame;
  if (c.took) {
    EXPECT_TRUE(c.took(equipment()));
  }
  // Needs F1 to F3 to have consecutive scan codes and the screens' codes to run in the same order:
  // F2 is one above F1, which gives the screen one after Status.
  const Screen screen = screen_of_code(c.page - keys::kF1 + screen_code(Screen::Status));
  EXPECT_STREQ(screen_field(p, screen, unit_no(c.unit), c.entry).value, c.shown);
  // The edit must have closed, since an open one holds back the fault watch's polls.
  EXPECT_EQ(p.commands.field_edit_active, 0);
  // Changing a setting must not leave a fault record in the log file.
  EXPECT_EQ(read_file("zeltra.flt").find("FLT"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Table, EverySetting, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zeltra::integration
