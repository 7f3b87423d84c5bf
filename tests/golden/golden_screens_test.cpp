// Golden screens: the whole picture of each page in both set-ups, against the equipment
// model on the virtual platform at fixed virtual times, compared with the reviewed files in
// this folder, and with the README's screenshots in docs/screenshots. ZELTRA_UPDATE_GOLDEN=1
// rewrites them all (see README.md here).
#include <gtest/gtest.h>

#include <string>

#include "integration/program_fixture.h"
#include "platform/keys.h"
#include "screen_picture.h"
#include "screenshot.h"
#include "screens/banner.h"

namespace zeltra::golden {
namespace {

enum class Page { Banner, Status, Preselect, Comm, CommAlarm, FaultLog, Terminal, Keys };

struct Shot {
  const char* name;
  Page page;
  bool redundant;
};

void PrintTo(const Shot& shot, std::ostream* os) { *os << shot.name; }

const Shot kShots[] = {
    {"banner", Page::Banner, true},
    {"status_redundant", Page::Status, true},
    {"status_single", Page::Status, false},
    {"preselect_redundant", Page::Preselect, true},
    {"preselect_single", Page::Preselect, false},
    {"comm_redundant", Page::Comm, true},
    {"comm_single", Page::Comm, false},
    {"comm_alarm_redundant", Page::CommAlarm, true},
    {"fault_log_redundant", Page::FaultLog, true},
    {"fault_log_single", Page::FaultLog, false},
    {"terminal_redundant", Page::Terminal, true},
    {"terminal_single", Page::Terminal, false},
    {"keys_redundant", Page::Keys, true},
    {"keys_single", Page::Keys, false},
};

using integration::kSecond;

class GoldenScreens : public integration::ProgramOnTheLine,
                      public ::testing::WithParamInterface<Shot> {
 protected:
  // Starts with the model's defaults and brings the page up; every time is fixed, so the
  // picture is the same on every run.
  void reach(const Shot& shot) {
    start(shot.redundant);
    switch (shot.page) {
      case Page::Banner:
        // As start-up shows it: on a cleared screen, in the colours of the settings.
        vp.console().clear_screen();
        draw_banner(p);
        return;
      case Page::Status:
        run_for(20 * kSecond);
        return;
      case Page::Preselect:
        press(keys::kF2);
        return;
      case Page::Comm:
        press(keys::kF3);
        return;
      case Page::CommAlarm:
        // Rows 28 and 29 in use: two faults read by the fault watch while the comm/util page
        // is up (the newest first on the alarm line), and an edit open on the page.
        press(keys::kF3);
        equipment().transceiver(sim::UnitId::B).faults.set_fault(5, true);  // HPA
        run_for(15 * kSecond);
        equipment().transceiver(sim::UnitId::A).faults.set_fault(6, true);  // LNA
        run_for(15 * kSecond);
        vp.key_at(vp.elapsed_us(), keys::kHome);
        vp.type_at(vp.elapsed_us() + kSecond / 10, "4");
        run_for(kSecond);
        return;
      case Page::FaultLog:
        // An uplink fault on Unit A that comes and goes: its record, and in the redundant
        // set-up the switch's (it moves the uplink to Unit B).
        run_for(10 * kSecond);
        set_uplink_fault(true);
        run_for(10 * kSecond);
        set_uplink_fault(false);
        press(keys::kF5);
        return;
      case Page::Terminal:
        // A typed frame and its reply, and the baud-rate list open on its second entry.
        press(keys::kF4);
        vp.type_at(vp.elapsed_us(), shot.redundant ? "<1/et_\r" : "<1/pacos_\r");
        run_for(5 * kSecond);
        vp.key_at(vp.elapsed_us(), keys::kAltB);
        vp.key_at(vp.elapsed_us(), keys::kDown);
        run_for(kSecond);
        return;
      case Page::Keys:
        press(keys::kF4);
        press(keys::kAltK);
        return;
    }
  }

  void press(int key) {
    run_for(10 * kSecond);
    vp.key_at(vp.elapsed_us(), key);
    run_for(15 * kSecond);
  }

  void set_uplink_fault(bool on) {
    equipment().transceiver(sim::UnitId::A).faults.set_fault(sim::kTrxUl, on);
    equipment().apply_auto_switching();
  }
};

TEST_P(GoldenScreens, WholePictureMatchesTheReviewedFile) {
  const Shot& shot = GetParam();
  reach(shot);
  EXPECT_TRUE(matches_golden(shot.name, screen_picture(vp.console())));
  EXPECT_TRUE(matches_screenshot(shot.name, vp.console()));
}

INSTANTIATE_TEST_SUITE_P(Pages, GoldenScreens, ::testing::ValuesIn(kShots),
                         [](const ::testing::TestParamInfo<Shot>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace zeltra::golden
