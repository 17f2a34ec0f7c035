/*
 * Picks an access key for each text in list order and marks it with "&". The set of taken keys,
 * kept in lower case, carries over from text to text, so earlier texts choose first and reordering
 * a menu can change its keys.
 */
#include "ui/main/access_keys.h"

#include <cctype>
#include <optional>
#include <set>

#include "ui/wx_text.h"

namespace quillmark {
namespace {

// The cast matters: isalnum is undefined for negative values, which bytes above 127 can be.
bool IsKey(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

char KeyOf(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Where the access key goes: a word's first letter first, then any letter.
std::optional<size_t> KeyPosition(const std::string& text, const std::set<char>& taken) {
  for (size_t i = 0; i < text.size(); ++i) {
    const bool startsWord = i == 0 || !IsKey(text[i - 1]);
    if (startsWord && IsKey(text[i]) && !taken.contains(KeyOf(text[i]))) return i;
  }
  // After "Copy" took c, "Convert" finds no free word start and gets o.
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsKey(text[i]) && !taken.contains(KeyOf(text[i]))) return i;
  }
  return std::nullopt;
}

}  // namespace

std::vector<wxString> WithAccessKeys(const std::vector<std::string>& texts) {
  std::set<char> taken;
  std::vector<wxString> marked;
  for (const std::string& text : texts) {
    const std::optional<size_t> key = KeyPosition(text, taken);
    if (key) taken.insert(KeyOf(text[*key]));
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
      // An "&" of the text is doubled, which the toolkit shows as one.
      if (key == i || text[i] == '&') shown += '&';
      shown += text[i];
    }
    marked.push_back(ToWx(shown));
  }
  return marked;
}

}  // namespace quillmark
