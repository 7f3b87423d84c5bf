#pragma once
#include <optional>
#include <string_view>

#include "state/parity_index.h"

namespace zeltra {

// The line settings as the comm/util page, the settings file and the equipment's replies
// give them. One index serves the PC's settings (user_br, user_ps) and the equipment's BR
// and PS codes.

// "9600" for index 0, then "4800", "2400", "1200", "600", "300" and "19200" for 6; nullptr
// for an index outside 0-6.
const char* baud_text_of(int index);
// The same rate as a number (9600 for index 0); 0 for an index outside 0-6.
long baud_rate_of(int index);
// The index of a rate's text ("9600" 0 ... "19200" 6); -1 for any other text.
int baud_index_of(std::string_view text);

// "EV" (even parity, 7 data bits), "OD" (odd, 7), "NO" (none, 8).
const char* parity_text_of(ParityIndex parity);
// The parity of "EV", "OD" or "NO"; none for any other text.
std::optional<ParityIndex> parity_index_of(std::string_view text);

}  // namespace zeltra
