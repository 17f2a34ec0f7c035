/*
 * Converts between instants and seconds counted in local wall-clock time, and formats durations,
 * on top of calendar functions that each system supplies.
 */
#include "platform/clock.h"

#include <cstdio>
#include <ctime>

namespace quillmark {

int32_t LocalNowSeconds() { return static_cast<int32_t>(UtcInstant(LocalCalendar(std::time(nullptr)))); }

std::time_t LocalSecondsToInstant(int32_t seconds) {
  std::tm wallClock = UtcCalendar(seconds);
  // -1 lets mktime work out whether summer time applies on that date.
  wallClock.tm_isdst = -1;
  return std::mktime(&wallClock);
}

std::string FormatDuration(int64_t milliseconds) {
  if (milliseconds < 1000) return "00:00:00";
  const int64_t total = milliseconds / 1000;
  const int64_t days = total / 86400;
  const int64_t hours = total / 3600 % 24;
  const int64_t minutes = total / 60 % 60;
  const int64_t seconds = total % 60;
  char text[48];
  // 90061000 ms are 90061 s, which gives 1d:01:01:01; without a full day the first field is left
  // out.
  if (days > 0) {
    std::snprintf(text, sizeof text, "%lldd:%02lld:%02lld:%02lld", static_cast<long long>(days),
                  static_cast<long long>(hours), static_cast<long long>(minutes), static_cast<long long>(seconds));
  } else {
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(hours),
                  static_cast<long long>(minutes), static_cast<long long>(seconds));
  }
  return text;
}

}  // namespace quillmark
