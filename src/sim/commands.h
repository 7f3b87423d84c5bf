#pragma once
#include <string>
#include <string_view>

#include "sim/equipment.h"

namespace zeltra::sim {

// A frame's text after the "/": the mnemonic without its "_", and the argument after it
// (empty when the frame carries none).
struct Command {
  std::string_view mnemonic;
  std::string_view arg;
  bool has_arg() const { return !arg.empty(); }
};

namespace reply_text {
constexpr const char* kUnknown = "?1 UNKNOWN COMMAND";
constexpr const char* kBadArgument = "?2";
constexpr const char* kNotAvailable = "?5";
constexpr const char* kLocked = "REFUSED: UNIT LOCKED";
constexpr const char* kOutOfRange = "REFUSED: OUT OF RANGE";
}  // namespace reply_text

// Each returns the reply's value: what follows the mnemonic's "_" up to the final CR.
// They change the unit at once; the caller has taken the reply's address and line
// settings before.
std::string switch_command(Equipment& eq, const Command& c);
std::string transceiver_command(Transceiver& t, const Command& c);

// The value parts of the status replies, also for tests and the order prompt.
std::string switch_id_value(const Equipment& eq);
std::string switch_operating_value(const Equipment& eq);
std::string switch_monitor_value(const SwitchUnit& s);
std::string switch_fault_value(const Equipment& eq);
std::string transceiver_operating_value(const Transceiver& t);
std::string transceiver_monitor_value(const Transceiver& t);
std::string transceiver_fault_value(const Transceiver& t);
std::string preselect_listing_value(const Transceiver& t);
std::string programmed_value(const Transceiver& t);

// Frequency step of a transceiver's software, in tenths of a MHz.
int frequency_step_tenths(const Transceiver& t);

}  // namespace zeltra::sim
