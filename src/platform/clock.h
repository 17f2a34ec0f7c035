#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace quillmark {

// Seconds since 1970-01-01 00:00:00 counted in local time: the local
// wall-clock time written as if it were UTC, as the settings store dates.
int32_t LocalNowSeconds();
// Such seconds (a date of the settings) as the instant they name.
std::time_t LocalSecondsToInstant(int32_t seconds);
// The local and the UTC calendar time of an instant.
std::tm LocalCalendar(std::time_t instant);
std::tm UtcCalendar(std::time_t instant);
// The instant a UTC calendar time names.
std::time_t UtcInstant(std::tm calendar);

// "hh:mm:ss", with "Nd:" in front beyond a day; "00:00:00" below a second.
std::string FormatDuration(int64_t milliseconds);

}  // namespace quillmark
