#pragma once

#include <cstdint>

namespace quillmark {

// Seconds since 1970-01-01 00:00:00 counted in local time: the local
// wall-clock time written as if it were UTC, as the settings store dates.
int32_t LocalNowSeconds();

}  // namespace quillmark
