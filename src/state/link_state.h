#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "state/screen_state.h"

namespace zeltra {

// The decode copy of a reply lives in tx_buffer; it is as large as the reply buffer so that
// it holds a whole reply.
constexpr std::size_t kTxBufferSize = 176;
constexpr std::size_t kReplyValueSize = 176;

// A fault flag's change into "FLT" or out of it that one reply reported, waiting for the
// next reply to agree (the flag's text says which way): the fault character that reported it,
// and when a fault was first read.
struct WaitingFlag {
  bool waiting = false;
  uint8_t character = 0;
  DateTime first_read;
};

// The equipment link: frames, poll sequences, reply dispatch and decoding.
struct LinkState {
  char tx_buffer[kTxBufferSize] = {};  // frames; also scratch and the decode copy
  char reply_value[kReplyValueSize] = {};

  uint8_t long_reply_timeout = 0;
  int32_t reply_countdown = 0;  // ticks, counted down by the serial service
  int reply_timer = 0;          // handle of the running countdown (0: none)
  uint8_t command_outstanding = 0;
  // The frame in tx_buffer has an address text that is no unit address: it must not go
  // out (set by the frame's begin, taken by its transmission).
  bool frame_unaddressable = false;
  uint8_t key_lock = 0;
  Screen reply_screen = Screen::None;
  int last_command_code = 0;

  PerUnit<uint8_t> no_comm{{1, 1, 1}};
  // Per unit: the identification last taken, whole ("" while the unit has none), and a
  // different one that waits for a second reply to agree before it is taken.
  PerUnit<std::string> identification;
  PerUnit<std::string> identification_candidate;

  // The fault watch: when each unit's fault status was last asked for (monotonic), by any
  // page or the watch, when the watch last asked a silent unit for its identification, and
  // whether the command outstanding is the watch's (its reply is decoded on any page).
  PerUnit<int64_t> faults_read_us;
  PerUnit<int64_t> identity_asked_us;
  bool watch_poll_outstanding = false;

  // What the status line says of the link, noted when it happens ("HH:MM:SS", empty: never).
  char last_reply_time[9] = {};  // the last poll reply that had its form
  char port_lost_time[9] = {};   // when the device was seen gone; empty while it is there

  // Per unit: whether its last two polls were answered (bit 0 the last, bit 1 the one
  // before; a garbled reply counts, the unit is there), and whether the status polls follow
  // the identification poll just sent in the same slot.
  PerUnit<uint8_t> polls_answered;
  PerUnit<bool> status_follows_id;

  // Poll sequence state.
  uint8_t switch_step = 1;
  uint8_t unit_a_step = 1;
  uint8_t unit_b_step = 1;
  uint8_t first_pass = 1;
  uint8_t switch_lm_pending = 1;
  uint8_t unit_a_extra_pending = 1;
  uint8_t unit_b_extra_pending = 1;
  // The transceiver whose operating values are to be read again (none: no request).
  std::optional<Unit> status_reread_request;
  uint8_t fault_reread_request = 0;
  int fault_reread_step = 0;

  uint8_t snapshot_pending = 0;
  // Per unit: a new address one reply reported, waiting for a second report to agree
  // (empty: none). Up to three digits.
  PerUnit<char[4]> reported_address;
  // Per unit and status flag: a change waiting for its second reply; per unit, how many more
  // times its faults are asked for at once to settle one.
  PerUnit<std::array<WaitingFlag, kStatusEntries>> waiting_flags;
  PerUnit<uint8_t> fault_rereads_left;
  PerUnit<uint8_t> unit_locked;
  // A transceiver's pre-select 1..3 (the switch unit has none).
  PerUnit<std::array<uint8_t, 3>> preselect_programmed;
};

}  // namespace zeltra
