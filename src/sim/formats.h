#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/serial.h"

namespace zeltra::sim {

std::string hex2(int n);   // two upper-case hex digits, n clamped to 0-255
std::string hex4(long n);  // four upper-case hex digits, n clamped to 0-65535

// 61750 -> "6175.0"
std::string tenths_text(long tenths);
// An attenuation in a pre-select listing: "12.5", "3.0", but 0 dB is "0".
std::string listing_atten_text(int tenths);

// The smallest n whose n * k / 100 (integer division) is at least `tenths`; clamped to max.
int monitor_code(long tenths, int k, int max);

// A decimal number with an optional fraction ("6200", "6200.0", "12.55"), scaled by
// 10^decimals and rounded half up on the dropped digits. Empty on anything else.
std::optional<long> parse_fixed(std::string_view text, int decimals);

// Text and code tables shared by the replies.
const char* baud_text(long baud);              // "9600"; nullptr for a rate not offered
int baud_code(long baud);                      // 0 9600 ... 6 19200; -1 otherwise
std::optional<long> parse_baud(std::string_view text);
const char* parity_text(Parity p);             // "EV" "OD" "NO"
int parity_code(Parity p);                     // 0 1 2
std::optional<Parity> parse_parity(std::string_view text);

// Major version of "... SW_2.0" (1 when there is none to read).
int software_major(std::string_view software);

}  // namespace zeltra::sim
