#pragma once

namespace zeltra {

// Command codes (last_command_code) of the frames that are not polls. None of them is a
// poll's code, so a late reply to one is never decoded as a poll reply, and its time-out
// names no unit to mark silent.
constexpr int kSettingCommandCode = 90;  // a setting command from an edited field
constexpr int kTerminalFrameCode = 91;   // a frame typed or played in terminal mode
constexpr int kAcquireProbeCode = 92;    // the acquisition's probes, PACOS_ and POLL_

}  // namespace zeltra
