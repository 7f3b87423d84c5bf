/*
 * Reads the two POSIX clocks and formats dates. local_now follows the wall clock, which can be set
 * back, so intervals belong to monotonic_us.
 */
#include "platform/clock.h"

#include <cstdio>
#include <ctime>

namespace zeltra {

std::string date_text(const DateTime& t) {
  char buf[16];
  // The remainders keep two digits per field: 2031 prints as 31.
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", t.month % 100, t.day % 100, t.year % 100);
  return buf;
}

std::string time_text(const DateTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

DateTime local_now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  DateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  // 987,654,321 ns gives 98, so the result stays within 0-99.
  t.hundredths = static_cast<int>(ts.tv_nsec / 10'000'000);
  return t;
}

int64_t monotonic_us() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Widened before multiplying, so the product is computed in 64 bits.
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

}  // namespace zeltra
