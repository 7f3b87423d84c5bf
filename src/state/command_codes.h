#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "state/unit.h"

namespace zeltra {

// Command codes (last_command_code) of the frames that are not polls. None of them is a
// poll's code, so a late reply to one is never decoded as a poll reply, and its time-out
// names no unit to mark silent.
constexpr int kSettingCommandCode = 90;  // a setting command from an edited field
constexpr int kTerminalFrameCode = 91;   // a frame typed or played in terminal mode
constexpr int kAcquireProbeCode = 92;    // the acquisition's probes, PACOS_ and POLL_

// What a reply holds, and so which decoder reads it.
enum class ReplyKind : uint8_t {
  None,  // nothing to decode: the reply only unlocks and empties
  SwitchId,
  SwitchOperating,
  SwitchMonitor,
  SwitchFaults,
  UnitIdA,
  UnitIdB,
  UnitOperating,
  UnitMonitor,
  UnitFaults,
  Preselects,
  Address,
  Baud,
  Parity,
  Lock,
  Rfj,
  Rsw,
  Lfe,
  Lpe,
  Xfe,
  Programmed,  // the transceiver's preselect_programmed flags only
  Count,       // not a kind: how many there are
};
constexpr std::size_t kReplyKindCount = static_cast<std::size_t>(ReplyKind::Count);

// The fields that a decoded reply redraws afterwards.
enum class Redraw : uint8_t {
  None,
  StatusSwitch,        // the switch unit's status column
  StatusUnit,          // the polled transceiver's status column
  PreselectUnit,       // the polled transceiver's pre-select column
  CommUnit,            // the polled unit's comm/util column
  CommUnitOnCommPage,  // the same, only while the comm/util page shows
};

// What a command code means: the unit it goes to, its mnemonic, its reply time-out, what its
// reply holds and the name that a fault it reports is logged under. The schedule, the polls,
// the reply dispatch and the fault log all read this one table.
struct CommandInfo {
  int code;
  std::optional<Unit> unit;  // none for a frame that is not a poll
  const char* mnemonic;  // with its "_"; "" for a frame that carries its own
  bool long_timeout;
  ReplyKind reply;
  Redraw redraw;
  const char* log_name;  // the fault log's equipment name; "" for none
};

// The entry of a code; nullptr for a code that the table does not hold (0 before the first
// command).
const CommandInfo* command_info(int code);

// The code of a poll: `mnemonic` sent to `unit`; 0 when no command is that.
int command_code(Unit unit, std::string_view mnemonic);

}  // namespace zeltra
