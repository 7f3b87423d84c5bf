#pragma once
#include <cstdint>
#include <string>

namespace zeltra {

// Local date and time of day, as the clock reports it.
struct DateTime {
  int year = 2000;  // four digits
  int month = 1;    // 1-12
  int day = 1;      // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// "MM/DD/YY"
std::string date_text(const DateTime& t);
// "HH:MM:SS" (24-hour clock)
std::string time_text(const DateTime& t);

// Local date and time of the real clock.
DateTime local_now();

// Monotonic microseconds of the real clock (CLOCK_MONOTONIC).
int64_t monotonic_us();

}  // namespace zeltra
