#pragma once
// A program for the link tests, on the test platform: the virtual line open on COM1 with
// nothing at its far end, the frames the program wrote, and the program's waits counted.
#include <cstdint>

#include "screens/colours.h"
#include "screens/fault_log.h"
#include "screens/pages.h"
#include "state/field_tables.h"
#include "state/program.h"
#include "support/temp_dir.h"
#include "support/parity_names.h"
#include "support/unit_names.h"
#include "support/test_platform.h"

namespace zeltra::test {

// A program with its field tables and an empty fault log, on the status screen.
struct LinkFixture {
  TempDir dir;
  TestPlatform platform;
  Program p{platform};

  explicit LinkFixture(bool redundant = true) {
    p.core.config.redundant_flag = redundant ? 1 : 0;
    p.core.colours = kStandardColours;
    init_field_tables(p);
    init_fault_log(p);
    p.screens.current_screen = Screen::Status;
  }
};

}  // namespace zeltra::test
