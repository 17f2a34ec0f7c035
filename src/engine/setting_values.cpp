/*
 * Translates between setting keywords and their numbers by scanning a table, where the first match
 * wins.
 */
#include "engine/setting_values.h"

#include "platform/text.h"

namespace quillmark {
bool NamesFormat(const Keyword& keyword, std::string_view format) {
  if (format.empty() || keyword.formats.empty()) return true;
  std::string_view formats = keyword.formats;
  while (!formats.empty()) {
    const size_t comma = formats.find(',');
    // Compares whole names: "png,tiff" is tried as "png", then cut by four characters and tried as
    // "tiff", so "tif" does not match.
    if (formats.substr(0, comma) == format) return true;
    formats.remove_prefix(comma == std::string_view::npos ? formats.size() : comma + 1);
  }
  return false;
}

uint8_t KeywordToValue(KeywordTable table, std::string_view word) {
  const std::string upper = ToUpper(word);
  for (const Keyword& keyword : table) {
    if (keyword.word == upper) return keyword.value;
  }
  // An unknown word looks the same as a keyword of value 0.
  return 0;
}

std::string KeywordName(KeywordTable table, int value, std::string_view format) {
  for (const Keyword& keyword : table) {
    if (keyword.value == value && NamesFormat(keyword, format)) return ToLower(keyword.word);
  }
  return {};
}

}  // namespace quillmark
