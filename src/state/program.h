#pragma once
#include <span>

#include "platform/platform.h"
#include "state/command_state.h"
#include "state/core_state.h"
#include "state/link_state.h"
#include "state/outside_state.h"
#include "state/screen_state.h"

namespace zeltra {

// All of the program's state, one object per run: no globals, so a test can build as many
// programs as it likes. Every operation is a free function taking the Program.
struct Program {
  explicit Program(Platform& platform_) : platform(platform_) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Platform& platform;
  CoreState core;
  LinkState link;
  ScreenState screens;
  CommandState commands;
  OutsideState outside;  // the metrics file and the system journal
};

// The switch unit with Unit A and Unit B (else one transceiver, as Unit A).
inline bool redundant(const Program& p) { return p.core.config.redundant_flag != 0; }
// The units of the set-up, in index order: all three, or Unit A alone.
inline std::span<const Unit> units_on_line(const Program& p) {
  static constexpr Unit kSingle[] = {Unit::A};
  if (redundant(p)) return kUnits;
  return kSingle;
}

// Ends the run with an exit status from anywhere inside it (report_error, a failed start):
// run_program catches it after the display and the port have been released.
struct ProgramExit {
  int status;
};

}  // namespace zeltra
