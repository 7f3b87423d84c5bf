#pragma once
#include <string_view>

#include "screens/message_line.h"
#include "state/program.h"

namespace zeltra {

// Why a key did nothing, said on the message line until the next key.
constexpr std::string_view kEditOpenRefusal = "Edit open: Enter sends, Esc cancels";
constexpr std::string_view kWaitingRefusal = "Waiting for the reply";
constexpr std::string_view kNotOnThisPage = "Not on this page";

// Shows `why` in alarm_colour. It stands in place of an open edit's marker, which comes back
// with the next key (follow_edit).
inline void refuse_key(Program& p, std::string_view why) {
  show_message(p, why, p.core.colours.alarm_colour);
}

}  // namespace zeltra
