/*
 * Fills the configuration either from zeltra.ini, line by line, or from a dialogue that asks for
 * each value and then writes the file. Both routes pass raw text through rule functions that turn
 * it into values. settings_loaded records whether the file was found, and the start-up code uses
 * it to decide on the dialogue.
 */
#include "core/settings.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/bounded_line.h"
#include "platform/keyboard.h"
#include "screens/console.h"
#include "state/program_exit.h"
#include "state/waits.h"

namespace zeltra {

namespace {

std::string ask(Program& p, int row, const char* prompt) {
  write_at(p, row, 1, prompt);
  std::string answer = read_line(p.platform, kAnswerCapacity);
  // A line cut short by a termination signal must not end up in the file.
  stop_if_terminated(p);
  return answer;
}

}  // namespace

SettingsRead read_settings_lines(Config& c) {
  std::FILE* f = std::fopen(kSettingsFile, "r");
  if (f == nullptr) return SettingsRead::Missing;
  // Cleared only once the file is open, so a missing file leaves the earlier list as it was too.
  c.settings_problems.clear();
  const auto problem = [&](int position, const std::string& what) {
    c.settings_problems.push_back("zeltra.ini line " + std::to_string(position) + ": " + what);
  };
  std::string line;
  // A file of fewer than six lines keeps the values of the lines it lacks.
  for (int position = 1; position <= 6; ++position) {
    if (!read_bounded_line(f, line, kSettingsLineMax)) {
      problem(position, position == 1 ? std::string("missing: the file is empty")
                                      : "missing: the file ends after line " +
                                            std::to_string(position - 1));
      break;
    }
    // The value is applied even when the check below objects: "address = 300" sets 300 and also
    // records that it is out of range 1-255.
    apply_settings_line(c, position, line);
    if (const std::string what = settings_line_problem(position, line); !what.empty()) {
      problem(position, what);
    }
  }
  // A failed close does not undo the values already applied, and read_settings_file still counts
  // the file as loaded.
  return std::fclose(f) == 0 ? SettingsRead::Read : SettingsRead::CloseFailed;
}

void read_settings_file(Program& p) {
  Config& c = p.core.config;
  const SettingsRead r = read_settings_lines(c);
  if (r == SettingsRead::Missing) {
    write_at(p, 6, 1, "ERROR --  file: zeltra.ini, not found!");
    c.settings_loaded = 0;
    return;
  }
  c.settings_loaded = 1;
  if (r == SettingsRead::CloseFailed) report_error(p, "Cannot close ZELTRA.INI", errno);
}

void run_setup_dialogue(Program& p) {
  Config& c = p.core.config;
  // Asked first because the wording of the address question depends on it.
  c.redundant_flag =
      redundant_answer(ask(p, 7, "Monitor a (1) Redundant System or (2) Single TRX-4400:? "));
  c.user_addr = address_answer(ask(p, 8, c.redundant_flag ? "Enter SWU-880 address (1 to 255):? "
                                                          : "Enter TRX-4400 address (1 to 255):? "));
  c.com_port =
      com_port_answer(ask(p, 9, "Enter Communication Port to be used (COM1,COM2,COM3,COM4):? "));
  baud_answer(c, ask(p, 10,
                     "Enter communication port Baud Rate (19200,9600,4800,2400,1200,600,300):? "));
  c.user_ps = parity_answer(ask(p, 11, "Enter communication port parity (EVEN,ODD,NONE):? "));
  write_at(p, 12, 1, "If your computer is equiped with a Liquid Crystal");
  c.display_type = display_answer(ask(p, 13, "              Display (LCD) Enter 2, else Return:? "));

  // com_port counts from 0 and the prompt from 1: the answer COM3 is stored as 2 and shown as COM3
  // again. A value outside 0 to 3 is shown as COM1.
  const int port = c.com_port >= 0 && c.com_port <= 3 ? c.com_port : 0;
  const std::string ensure = "Ensure System is ON and connected to COM" + std::to_string(port + 1) +
                             ". Hit <ENTER> to continue";
  write_at(p, 14, 1, ensure);
  wait_for_any_key(p);
  // Checked before the write, so a termination during the wait leaves the old file in place.
  stop_if_terminated(p);
  write_settings_file(p);
}

}  // namespace zeltra
