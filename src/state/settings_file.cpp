/*
 * Builds the settings as "name = value" lines and saves them in one go through save_or_report, so
 * a failed save ends the program.
 */
#include "state/settings_file.h"

#include "state/program_exit.h"

namespace zeltra {

std::string settings_file_text(const Config& c) {
  std::string s;
  s += "redundant_flag = " + std::to_string(c.redundant_flag) + "\n";
  s += "user_addr = " + std::to_string(c.user_addr) + "\n";
  s += "com_port = " + std::to_string(c.com_port) + "\n";
  s += "user_br = " + std::to_string(c.user_br) + "\n";
  // The enumerator's number is written: Odd7 gives "user_ps = 1", which parity_of_number can turn
  // back.
  s += "user_ps = " + std::to_string(parity_number(c.user_ps)) + "\n";
  s += "display_type = " + std::to_string(c.display_type) + "\n";
  return s;
}

void write_settings_file(Program& p) {
  save_or_report(p, kSettingsFile, settings_file_text(p.core.config),
                 "Cannot open ZELTRA.INI for write", "Cannot close ZELTRA.INI");
}

}  // namespace zeltra
