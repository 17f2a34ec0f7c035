/*
 * Translates between the words and the stored numbers of a choice by searching the word table the
 * caller passes.
 */
#include "engine/settings/setting_values.h"

#include <algorithm>

#include "platform/text.h"

namespace quillmark {
bool NamesFormat(const Keyword& keyword, std::string_view format) {
  if (format.empty() || keyword.formats.empty()) return true;
  const std::vector<std::string_view> formats = SplitList(keyword.formats);
  return std::ranges::find(formats, format) != formats.end();
}

uint8_t KeywordToValue(KeywordTable table, std::string_view word) {
  const std::string upper = ToUpper(word);
  for (const Keyword& keyword : table) {
    if (keyword.word == upper) return keyword.value;
  }
  return 0;
}

std::string KeywordName(KeywordTable table, int value, std::string_view format) {
  for (const Keyword& keyword : table) {
    // In kCompression the number 1 is "rle" for bmp, "zip" for exr and "zlib1" for png; with no
    // format the first match, "rle", wins.
    if (keyword.value == value && NamesFormat(keyword, format)) return ToLower(keyword.word);
  }
  return {};
}

}  // namespace quillmark
