#pragma once
// A program for the screen and keyboard tests, on the test platform: the console model,
// keys typed at the present moment, the virtual clock and the virtual line with nothing at
// its far end.
#include <cstdio>
#include <string>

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

// When the screen tests start.
constexpr DateTime kScreenClock{2026, 12, 23, 10, 4, 5, 0};

// A program with its field tables and an empty fault log, standard colours.
struct ScreenFixture {
  TempDir dir;
  TestPlatform platform{kScreenClock};
  Program p{platform};

  explicit ScreenFixture(bool redundant = true) {
    p.core.config.redundant_flag = redundant ? 1 : 0;
    p.core.colours = kStandardColours;
    init_field_tables(p);
    init_fault_log(p);
    for (auto& id : p.screens.unit_id_text) std::snprintf(id, sizeof id, "No Communication");
    // The units answer: a silent unit's values would be drawn dim, as stale.
    for (auto& silent : p.link.no_comm) silent = 0;
    p.platform.console().set_video_mode(1);
    p.platform.console().set_text_colour(p.core.colours.text_colour);
  }

  Console& con() { return platform.console(); }

  // The characters of `len` cells from (row, col), absolute.
  std::string text(int row, int col, int len) {
    std::string s;
    for (int i = 0; i < len && col + i <= Console::kCols; ++i)
      s.push_back(static_cast<char>(con().cell(row, col + i).ch));
    return s;
  }
  int colour(int row, int col) { return con().cell(row, col).colour; }
  // The whole row as text, for searching.
  std::string line(int row) { return text(row, 1, Console::kCols); }
};

}  // namespace zeltra::test
