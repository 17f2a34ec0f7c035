#pragma once

#include <cstdint>
#include <string>

namespace quillmark {

// Seconds since 1970-01-01 00:00:00 counted in local time: the local
// wall-clock time written as if it were UTC, as the settings store dates.
int32_t LocalNowSeconds();

// "hh:mm:ss", with "Nd:" in front beyond a day; "00:00:00" below a second.
std::string FormatDuration(int64_t milliseconds);

}  // namespace quillmark
