#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "state/parity_index.h"
#include "state/unit.h"

namespace zeltra {

// Start-up settings ("zeltra.ini" or the setup dialogue).
struct Config {
  uint8_t redundant_flag = 0;  // 1 switch unit + Unit A + Unit B; 0 one transceiver
  int user_addr = 0;           // 16-bit device address
  int com_port = 0;            // 0-3 for COM1-COM4
  uint8_t user_br = 0;         // baud-rate index: 0 9600, 1 4800, 2 2400, 3 1200, 4 600, 5 300, 6 19200
  std::string baud_text;       // the rate as decimal text; at most kBaudTextMax characters
  ParityIndex user_ps = ParityIndex::Even7;  // always 2 stop bits
  uint8_t display_type = 0;    // 1 LCD colour scheme
  uint8_t settings_loaded = 0;
  // What the last reading of the settings file could not use, one message a value
  // ("zeltra.ini line 2: ..."), for the operator before polling starts.
  std::vector<std::string> settings_problems;
};
constexpr std::size_t kBaudTextMax = 6;

// Colour roles (standard 16-colour palette indexes), set at start-up from display_type.
struct Colours {
  int alarm_colour = 0;
  int select_colour = 0;
  int text_colour = 0;
  int dim_colour = 0;
  int frame_colour = 0;
  int back_colour = 0;
  int logo_colour = 0;
  int mark_colour = 0;
};

constexpr std::size_t kReplyBufferSize = 176;

// The application core: start-up, the main loop, its half-second clock and poll schedule.
struct CoreState {
  Config config;
  Colours colours;

  int8_t tick_counter = 0;  // half-second ticks; the schedule keeps it small
  uint8_t half_phase = 0;   // 1 when the last clock reading had hundredths >= 50
  int8_t cursor_tick = 0;   // the tick at which the cursor blink last changed
  int64_t clock_step_us = -1;  // monotonic time of the last clock step; -1 before the first

  // Schedule thresholds T1, T2, T3 in ticks.
  int unit_a_slot_start = 8;
  int unit_b_slot_start = 16;
  int cycle_end = 24;

  // The fault watch's interval (core/fault_watch.h); a benchmark sets it beyond any run to
  // compare a page's cycle without the watch.
  int64_t fault_watch_interval_us = 10'000'000;

  uint8_t switch_slot_done = 0;
  uint8_t unit_a_slot_done = 0;
  uint8_t unit_b_slot_done = 0;
  Unit polled_unit = Unit::Switch;

  uint8_t rx_data_flag = 0;     // set by receive_callback
  uint8_t reply_timed_out = 0;  // set by reply_timeout_callback
  uint8_t reply_complete = 0;   // a ']' has been stored

  char reply_buffer[kReplyBufferSize] = {};  // always NUL-terminated
  std::size_t reply_write_pos = 0;

  uint8_t exit_requested = 0;

  // What start-up has taken from the platform, so that every way out gives it back once.
  uint8_t video_mode_on = 0;
  uint8_t port_opened = 0;
  uint8_t timers_released = 0;
};

}  // namespace zeltra
