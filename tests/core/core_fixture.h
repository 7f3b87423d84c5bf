#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/main_loop.h"
#include "platform/console_dump.h"
#include "state/program.h"
#include "state/waits.h"
#include "support/temp_dir.h"
#include "support/parity_names.h"
#include "support/unit_names.h"
#include "virtual/virtual_platform.h"

namespace zeltra::testing {

constexpr int64_t kSecond = 1'000'000;

// Every test runs in a fresh working directory, since the program keeps its files in the
// current one.
class InTempDir : public ::testing::Test {
 protected:
  static void write_file(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  static std::string read_file(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  static bool exists(const std::string& name) { return std::filesystem::exists(name); }

  test::TempDir dir_;
};

// A row of the screen as text (80 characters), 1-based.
inline std::string screen_row(const Console& c, int row) {
  std::string s;
  for (int col = 1; col <= Console::kCols; ++col) {
    const Cell& cell = c.cell(row, col);
    s += cell.text ? static_cast<char>(cell.ch) : ' ';
  }
  return s;
}

inline std::string text_at(const Console& c, int row, int col, std::size_t n) {
  return screen_row(c, row).substr(col - 1, n);
}

// Runs main-loop passes as run_main_loop does, until virtual time `until_us` or the exit
// request; `after_pass` sees the program after every pass.
template <typename F>
PassResult run_passes(Program& p, VirtualPlatform& vp, int64_t until_us, F after_pass) {
  while (vp.elapsed_us() < until_us) {
    const PassResult r = main_loop_pass(p);
    after_pass();
    if (r == PassResult::Exit) return r;
    if (r == PassResult::Idle) idle_after_pass(p, until_us);
  }
  return PassResult::Busy;
}

inline PassResult run_passes(Program& p, VirtualPlatform& vp, int64_t until_us) {
  return run_passes(p, vp, until_us, [] {});
}

}  // namespace zeltra::testing
