#include "ui/main/progress_texts.h"

#include <cstdio>

#include "platform/text.h"

namespace quillmark {
namespace {

bool IsTrailSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string ShortenMiddle(std::string_view text, int n) {
  const std::u16string units = Utf8ToUtf16(text);
  if (text.empty() || static_cast<int>(units.size()) <= n) return std::string(text);
  size_t keep = static_cast<size_t>(std::max(0, (n - 3) / 2));
  size_t head = keep;
  size_t tail = units.size() - keep;
  // A character of two units stays whole: it goes to the "..." instead.
  if (head > 0 && IsTrailSurrogate(units[head])) --head;
  if (tail < units.size() && IsTrailSurrogate(units[tail])) ++tail;
  return Utf16ToUtf8(units.substr(0, head)) + "..." + Utf16ToUtf8(units.substr(tail));
}

std::string FormatDuration(int64_t milliseconds) {
  if (milliseconds < 1000) return "00:00:00";
  const int64_t total = milliseconds / 1000;
  const int64_t days = total / 86400;
  const int64_t hours = total / 3600 % 24;
  const int64_t minutes = total / 60 % 60;
  const int64_t seconds = total % 60;
  char text[48];
  if (days > 0) {
    std::snprintf(text, sizeof text, "%lldd:%02lld:%02lld:%02lld", static_cast<long long>(days),
                  static_cast<long long>(hours), static_cast<long long>(minutes), static_cast<long long>(seconds));
  } else {
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(hours),
                  static_cast<long long>(minutes), static_cast<long long>(seconds));
  }
  return text;
}

std::string RemainingTime(int64_t lastDuration, int32_t total, int32_t current) {
  if (lastDuration == 0) return {};
  return FormatDuration(lastDuration * (static_cast<int64_t>(total) - current + 1));
}

}  // namespace quillmark
