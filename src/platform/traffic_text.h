#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zeltra {

// Bytes of the line as one line of text: "\r" for CR, "\\" for a backslash, "\xNN" for
// every other byte outside printable ASCII.
std::string escaped(std::string_view bytes);

// One line of a traffic log: the local date and time to the millisecond of `unix_ms`, the
// direction word and the escaped bytes, ending in '\n'.
// "2026-12-24 10:15:02.125 tx <1/ET_\r"
std::string traffic_line(int64_t unix_ms, std::string_view direction, std::string_view bytes);

// Milliseconds since 1970 UTC of the real clock.
int64_t unix_ms_now();

}  // namespace zeltra
