/*
 * Takes the program from launch to a drawn status page with the poll schedule ready to run.
 * start_up first makes the checks that need no screen, then sets the video mode, settles the
 * configuration, opens the port and builds the page. The order matters: the port and the poll
 * state both depend on the chosen settings, and the field tables must exist before texts are
 * filled in. A return of 1 means that start-up failed, 0 that the main loop may begin.
 */
#include "core/startup.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "commands/dispatcher.h"
#include "commands/editing.h"
#include "commands/key_macros.h"
#include "core/main_loop.h"
#include "core/settings.h"
#include "core/shutdown.h"
#include "link/reception.h"
#include "platform/atomic_file.h"
#include "platform/keyboard.h"
#include "screens/banner.h"
#include "screens/colours.h"
#include "screens/console.h"
#include "screens/fault_log.h"
#include "screens/pages.h"
#include "screens/status_line.h"
#include "state/edit_copies.h"
#include "state/field_tables.h"
#include "state/fields.h"
#include "state/program_exit.h"
#include "state/waits.h"

namespace zeltra {

namespace {

// The ticks are half seconds, so an unanswered question is given up after 15 seconds.
constexpr int kAnswerWindowTicks = 30;
constexpr const char* kKeyMacroFile = "zeltra.key";
constexpr int kPortFailureTicks = 30;

bool set_graphics_mode(Program& p) {
  if (p.platform.set_video_mode()) {
    p.core.video_mode_on = 1;
    return true;
  }
  const VideoConfig v = p.platform.console().video_config();
  std::printf("failed setvideomode command\n");
  std::printf("current video mode = %i", v.mode);
  std::printf("\ncurrent video adapter = %i", v.adapter);
  std::printf("\ncurrent video monitor = %i", v.monitor);
  std::fflush(stdout);
  return false;
}

// On failure the screen shows the reason for a while, then the platform is released and the same
// reason goes to the error stream, where it outlasts the display.
bool open_port(Program& p) {
  SerialPort& serial = p.platform.serial();
  const int status = serial.open(p.core.config.com_port);
  if (status == serial_status::kOk) {
    p.core.port_opened = 1;
    return true;
  }
  // The fault log has not been loaded yet, so this path leaves its file alone.
  const std::string message = "Error opening port, status = " + std::to_string(status);
  write_at(p, 16, 1, message);
  // The device on row 28 and the reason on row 29: a /dev/serial/by-id path alone takes
  // most of a row.
  const std::string why = serial.open_failure_text();
  // "/dev/ttyS0: Permission denied" puts the path on row 28 and "Permission denied" on row 29.
  // Without ": " the text is cut to one row and row 29 is not written.
  const auto colon = why.find(": ");
  write_at(p, 28, 1, why.substr(0, std::min(colon, std::size_t{Console::kCols})));
  if (colon != std::string::npos) write_at(p, 29, 1, why.substr(colon + 2, Console::kCols));
  p.platform.timers().wait_ticks(kPortFailureTicks);
  release_platform(p);
  std::fprintf(stderr, "zeltra: %s\n", why.c_str());
  std::fflush(stderr);
  return false;
}

void set_unit_texts(Program& p) {
  static constexpr char kText[] = "No Communication";
  // The copy below includes the terminating zero, so 17 bytes have to fit in each unit's text.
  static_assert(sizeof kText <= kUnitIdSize);
  for (auto& t : p.screens.unit_id_text) std::copy(std::begin(kText), std::end(kText), t);
}

void set_poll_state(Program& p) {
  CoreState& c = p.core;
  LinkState& l = p.link;
  // With both unit slots marked done and the switch slot open, the schedule starts at the switch.
  // In a single set-up skip_switch_slot then jumps to Unit A's slot and opens it.
  c.unit_a_slot_done = 1;
  c.unit_b_slot_done = 1;
  c.switch_slot_done = 0;
  l.switch_lm_pending = 1;
  l.unit_a_extra_pending = 1;
  l.unit_b_extra_pending = 1;
  // All units start as silent, in agreement with the "No Communication" text from set_unit_texts,
  // until the link clears the flag.
  for (auto& n : l.no_comm) n = 1;
  l.switch_step = 1;
  l.unit_a_step = 1;
  l.unit_b_step = 1;
  l.first_pass = 1;
  l.fault_reread_step = redundant(p) ? 0 : 2;
}

}  // namespace

void choose_settings(Program& p) {
  Console& con = p.platform.console();
  con.clear_screen();
  write_at(p, 1, 24, "NORVANE - System Monitor Program");
  write_at(p, 3, 30, "Initial Setup");
  write_at(p, 5, 1, "Use last values for program initialization (Yes or No):? ");

  p.core.tick_counter = 0;
  for (;;) {
    clock_step(p);
    // The key is only sensed here and stays queued, so read_line below receives it as the first
    // character of the answer.
    if (p.platform.key_waiting() || p.core.tick_counter >= kAnswerWindowTicks) break;
    stop_if_terminated(p);
    idle_to_half_second(p);
  }
  if (!p.platform.key_waiting()) {
    // Nobody answered: take the file as it is, and no dialogue even when it is missing.
    read_settings_file(p);
    return;
  }
  const std::string answer = read_line(p.platform, kAnswerCapacity);
  stop_if_terminated(p);
  // Enter alone counts as yes. Any other answer skips the file and leaves settings_loaded alone,
  // so while that is 0 the dialogue runs, as it does after a yes when the file is missing.
  if (answer.empty() || answer[0] == 'y' || answer[0] == 'Y') read_settings_file(p);
  if (p.core.config.settings_loaded == 0) run_setup_dialogue(p);
}

void report_settings_problems(Program& p) {
  // A copy, so the address problem added below is shown but does not enter the configuration's own
  // list.
  std::vector<std::string> problems = p.core.config.settings_problems;
  if (std::string why = unreachable_setup_problem(p.core.config); !why.empty()) {
    problems.push_back("zeltra.ini: " + why);
  }
  if (problems.empty()) return;
  constexpr int kFirstRow = 16, kLastRow = 25;
  int row = kFirstRow;
  for (const std::string& line : problems) {
    p.platform.warn(line);
    // The warning carries the whole line, while the screen takes only what fits on a row and
    // nothing past row 25.
    if (row <= kLastRow) write_at(p, row++, 1, std::string_view(line).substr(0, Console::kCols - 1));
  }
  write_at(p, kLastRow + 2, 1, "Hit any key to continue");
  p.core.tick_counter = 0;
  // The wait ends by itself after the answer window, so an unattended start still goes on to
  // polling.
  while (!p.platform.key_waiting() && p.core.tick_counter < kAnswerWindowTicks) {
    stop_if_terminated(p);
    idle_to_half_second(p);
    clock_step(p);
  }
  // Both codes of an extended key: the second must not end the banner.
  if (p.platform.key_waiting() && p.platform.read_key() == 0 && p.platform.key_waiting()) {
    p.platform.read_key();
  }
}

int start_up(Program& p) {
  // Before anything is read or written: one run per working folder.
  if (const std::string why = p.platform.claim_working_folder(); !why.empty()) {
    std::fprintf(stderr, "zeltra: %s\n", why.c_str());
    std::fflush(stderr);
    return 1;
  }
  // Done only after the folder is claimed, since before that a temporary file could belong to
  // another run still writing it.
  for (const char* file : {kSettingsFile, kFaultLogFile, kKeyMacroFile}) remove_stale_temporaries(file);
  // The port that the settings file names (COM1 without one) is checked before anything is
  // asked: without access to it, every answer would be wasted.
  Config named;
  // Read into a separate configuration, so this early look leaves p untouched. Problems found here
  // are dropped, because choose_settings reads the file again if it is to be used.
  read_settings_lines(named);
  if (const std::string why = p.platform.port_access_problem(named.com_port); !why.empty()) {
    std::fprintf(stderr, "zeltra: %s\n", why.c_str());
    std::fflush(stderr);
    return 1;
  }

  Console& con = p.platform.console();
  if (!set_graphics_mode(p)) return 1;
  const VideoConfig v = con.video_config();
  p.screens.width = v.width;
  p.screens.height = v.height;
  con.set_text_window(1, 1, Console::kRows, Console::kCols);
  // The field texts exist before anything fills them in.
  init_field_tables(p);

  choose_settings(p);
  report_settings_problems(p);
  set_colour_roles(p);
  con.set_text_colour(p.core.colours.text_colour);

  // The dialogue may have chosen a different port from the one checked earlier, so opening can
  // still fail here.
  if (!open_port(p)) return 1;
  set_line_parameters(p);
  p.platform.set_title(program_title(p));

  con.clear_screen();
  show_banner(p);
  con.clear_screen();

  set_unit_texts(p);
  fill_comm_texts(p);
  load_key_macros(p);
  p.core.exit_requested = 0;

  con.clear_screen();
  build_status_screen(p);
  load_field(p);
  p.commands.last_key[1] = 0;
  empty_reply_buffer(p.core);

  // Uses redundant(p), so the settings must be final by this point.
  set_poll_state(p);
  init_fault_log(p);
  load_fault_log(p);

  wait_for_start_of_second(p);
  // Zeroed right after the wait, so that the first poll cycle counts its ticks from the start of a
  // second.
  p.core.tick_counter = 0;
  p.core.cursor_tick = 0;
  p.platform.flush_output();
  std::fflush(nullptr);
  return 0;
}

}  // namespace zeltra
