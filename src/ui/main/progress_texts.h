#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

// Texts of the progress windows.
namespace quillmark {

// The text, or its first and last (n - 3) / 2 characters around "..." when
// it is longer than n characters.
std::string ShortenMiddle(std::string_view text, int n);

// The time label's estimate: the last file's time for every file still to
// come, the current one included; nothing to show (an empty text) while no
// file has been converted yet.
std::string RemainingTime(int64_t lastDuration, int32_t total, int32_t current);

}  // namespace quillmark
