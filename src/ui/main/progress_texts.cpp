/*
 * Makes two display texts: a string cut in its middle, counted in UTF-16 units, and an estimate of
 * the time left.
 */
#include "ui/main/progress_texts.h"

#include "platform/clock.h"
#include "platform/text.h"

namespace quillmark {
namespace {

bool IsTrailSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string ShortenMiddle(std::string_view text, int n) {
  const std::u16string units = Utf8ToUtf16(text);
  if (text.empty() || static_cast<int>(units.size()) <= n) return std::string(text);
  // With n = 13 this keeps 5 units at each end around the three dots; n below 5 keeps none.
  size_t keep = static_cast<size_t>(std::max(0, (n - 3) / 2));
  size_t head = keep;
  size_t tail = units.size() - keep;
  // A character of two units stays whole: it goes to the "..." instead.
  if (head > 0 && IsTrailSurrogate(units[head])) --head;
  if (tail < units.size() && IsTrailSurrogate(units[tail])) ++tail;
  return Utf16ToUtf8(units.substr(0, head)) + "..." + Utf16ToUtf8(units.substr(tail));
}

std::string RemainingTime(int64_t lastDuration, int32_t total, int32_t current) {
  if (lastDuration == 0) return {};
  // With 10 files and the fourth under way, 7 durations are counted.
  return FormatDuration(lastDuration * (static_cast<int64_t>(total) - current + 1));
}

}  // namespace quillmark
