#pragma once
#include <cstdint>

#include "state/program.h"

namespace zeltra {

// The settings of the PC's port that the equipment can make it change.
struct PortChoice {
  int user_addr;    // the device address the PC talks to
  uint8_t user_br;  // baud-rate index 0-6
  ParityIndex user_ps;
};

// The PC's port follows new settings of the unit it talks to: user_addr, user_br, baud_text
// and user_ps take them, the line parameters are set from them (receive_callback installed
// again), and zeltra.ini is saved at once, so that the next start with "y" reaches the unit.
// A baud index outside 0-6 keeps the present rate and its text.
void apply_port_settings(Program& p, const PortChoice& choice);

}  // namespace zeltra
