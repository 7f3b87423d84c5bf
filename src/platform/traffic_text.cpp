/*
 * Builds one log line from a time, a direction word and raw bytes, escaping the bytes so that a
 * control character among them cannot break the line.
 */
#include "platform/traffic_text.h"

#include <time.h>

#include <cstdio>

namespace zeltra {

std::string escaped(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 8);
  for (char ch : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative, and the shift below would index
    // before the start of kHex.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\\') {
      // Doubled, so that a backslash in the data cannot be taken for the start of an escape.
      out += "\\\\";
    } else if (c < 0x20 || c > 0x7E) {
      static const char* kHex = "0123456789ABCDEF";
      out += "\\x";
      // High half first: 0x1B gives digits 1 and 11, written \x1B.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string traffic_line(int64_t unix_ms, std::string_view direction, std::string_view bytes) {
  const time_t secs = static_cast<time_t>(unix_ms / 1000);
  tm local{};
  localtime_r(&secs, &local);
  char stamp[96];  // wide enough for any int in every field
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d ",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                local.tm_min, local.tm_sec, static_cast<int>(unix_ms % 1000));
  std::string line = stamp;
  line += direction;
  line += ' ';
  line += escaped(bytes);
  line += '\n';
  return line;
}

int64_t unix_ms_now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

}  // namespace zeltra
