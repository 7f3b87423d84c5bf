#pragma once
// The whole program on the virtual platform against the equipment model, in a fresh
// working directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/main_loop.h"
#include "core/startup.h"
#include "sim/line_peer.h"
#include "state/program.h"
#include "state/waits.h"
#include "support/temp_dir.h"
#include "support/parity_names.h"
#include "support/unit_names.h"
#include "virtual/virtual_platform.h"

namespace zeltra::integration {

constexpr int64_t kSecond = 1'000'000;

// A line that changes one byte of the equipment's replies, once each time it is armed:
// `change` sees the reply so far (from its ">") and the byte about to go, and returns true
// when it changed the byte.
class OneGarbledByte : public EquipmentLinePeer {
 public:
  using Change = std::function<bool(const std::string& reply, uint8_t& byte)>;
  OneGarbledByte(sim::Setup setup, Change change) : EquipmentLinePeer(setup), change_(std::move(change)) {}
  bool take_byte(int64_t now_us, LineByte& out) override {
    if (!EquipmentLinePeer::take_byte(now_us, out)) return false;
    if (out.byte == '>') reply_.clear();
    if (armed && change_(reply_, out.byte)) {
      armed = false;
      ++garbled;
    }
    reply_ += static_cast<char>(out.byte);
    return true;
  }
  bool armed = false;
  int garbled = 0;

 private:
  Change change_;
  std::string reply_;
};

class ProgramOnTheLine : public ::testing::Test {
 protected:
  // The suites that send hazardous settings to see what they do answer no question first, as
  // at a site that scripts its keys (ZELTRA_CONFIRM=0); the questions are tested on their own.
  ProgramOnTheLine() { vp.set_confirm_hazardous(false); }
  void TearDown() override { vp.attach_peer(nullptr); }

  // Writes the settings file and runs start-up (its answer window runs out unanswered).
  void start(bool redundant) { start(redundant, 1, 0, 0); }
  void start(bool redundant, int user_addr, int user_br, int user_ps) {
    peer_ = std::make_unique<EquipmentLinePeer>(redundant ? sim::Setup::Redundant
                                                          : sim::Setup::Single);
    vp.attach_peer(peer_.get());
    std::ofstream("zeltra.ini") << ini_text(redundant, user_addr, user_br, user_ps);
    ASSERT_EQ(start_up(p), 0);
    // Keys typed at once come from a script, not from a hand that just missed the banner.
    if (!keep_banner_grace) p.screens.banner_timed_out_us = -1;
    ASSERT_EQ(p.screens.current_screen, Screen::Status);
  }

  static std::string ini_text(bool redundant, int user_addr, int user_br, int user_ps) {
    return "redundant_flag = " + std::to_string(redundant ? 1 : 0) +
           "\nuser_addr = " + std::to_string(user_addr) + "\ncom_port = 0\nuser_br = " +
           std::to_string(user_br) + "\nuser_ps = " + std::to_string(user_ps) +
           "\ndisplay_type = 0\n";
  }

  EquipmentLinePeer& peer() { return *peer_; }
  sim::Equipment& equipment() { return peer_->equipment(); }

  // Main-loop passes until virtual time `until_us` or the exit request; an `after_pass` that
  // returns bool ends the run early by returning true.
  template <typename F>
  PassResult run_until(int64_t until_us, F after_pass) {
    while (vp.elapsed_us() < until_us) {
      const PassResult r = main_loop_pass(p);
      if constexpr (std::is_same_v<decltype(after_pass()), bool>) {
        if (after_pass()) return r;
      } else {
        after_pass();
      }
      if (r == PassResult::Exit) return r;
      if (r == PassResult::Idle) idle_after_pass(p, until_us);
    }
    return PassResult::Busy;
  }
  PassResult run_for(int64_t us) { return run_until(vp.elapsed_us() + us, [] {}); }

  std::string text_at(int row, int col, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
      const Cell& c = vp.console().cell(row, col + static_cast<int>(i));
      s += c.text ? static_cast<char>(c.ch) : ' ';
    }
    return s;
  }
  int colour_at(int row, int col) { return vp.console().cell(row, col).colour; }

  // Frames the equipment received from index `from` on, without "<" and CR.
  std::vector<std::string> frames(std::size_t from = 0) {
    const auto& all = peer_->frames_received();
    std::vector<std::string> out;
    for (std::size_t i = from; i < all.size(); ++i) out.push_back(all[i].substr(1));
    return out;
  }

  // The frames that are not fault-status polls (what a page sends beside the fault watch).
  static std::vector<std::string> without_fault_polls(const std::vector<std::string>& f) {
    std::vector<std::string> out;
    for (const std::string& s : f)
      if (s.find("/PACFS_") == std::string::npos) out.push_back(s);
    return out;
  }

  static std::string read_file(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  VirtualPlatform vp;
  Program p{vp};
  bool keep_banner_grace = false;  // true: a key just after start-up is taken as the banner's

 private:
  std::unique_ptr<EquipmentLinePeer> peer_;
  test::TempDir dir_;
};

}  // namespace zeltra::integration
