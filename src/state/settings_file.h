#pragma once
#include <string>

#include "state/program.h"

namespace zeltra {

// The settings file: what is written to it, by start-up's dialogue and whenever the PC's
// port follows the equipment.
constexpr const char* kSettingsFile = "zeltra.ini";

// Writes the six lines of the current values; the old file is replaced atomically.
void write_settings_file(Program& p);

// The six lines as they are written.
std::string settings_file_text(const Config& c);

}  // namespace zeltra
