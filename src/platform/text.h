#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Text helpers. Text is UTF-8 in memory; where the Windows edition works on
// UTF-16 code units (hashing, sorting, case mapping), these helpers decode
// first so that the results match.
namespace quillmark {

// Decodes UTF-8; a byte that does not start a valid sequence becomes the code
// unit of its own value.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// h = c + h x factor over the UTF-16 code units c of the text, from h = 0,
// in 32 bits: the hash of Utf8ToUtf16(text) without building it.
uint32_t Utf16Hash(std::string_view text, uint32_t factor);

bool IsValidUtf8(std::string_view bytes);
// The length of the valid UTF-8 sequence that starts at `pos`; 0 when none does.
size_t Utf8SequenceLength(std::string_view bytes, size_t pos);
std::string Windows1252ToUtf8(std::string_view bytes);

// Turns the bytes of a text file into UTF-8: a UTF-8 or UTF-16 byte-order
// mark decides the encoding and is dropped; without one, valid UTF-8 stays as
// it is and anything else is read as Windows-1252.
std::string DecodeTextFile(std::string_view bytes);

// Unicode simple case mappings, as the Windows edition's CharUpperW.
std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// The key Windows' NTFS orders a folder's names by: the upper-cased name as
// UTF-16 code units.
std::u16string WindowsNameKey(std::string_view name);

// Sorts the elements by the WindowsNameKey of their `name` member, names
// of equal keys by their bytes.
template <typename Element>
void SortAsWindowsNames(std::vector<Element>& elements, std::string Element::* name) {
  std::vector<std::pair<std::u16string, size_t>> keys;
  keys.reserve(elements.size());
  for (size_t i = 0; i < elements.size(); ++i) keys.emplace_back(WindowsNameKey(elements[i].*name), i);
  std::ranges::sort(keys, [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return elements[a.second].*name < elements[b.second].*name;
  });
  std::vector<Element> sorted;
  sorted.reserve(elements.size());
  for (const auto& key : keys) sorted.push_back(std::move(elements[key.second]));
  elements = std::move(sorted);
}

// Removes the given characters from both ends.
std::string_view Trim(std::string_view text, std::string_view characters = " ");

// The elements of a comma-separated list, spaces around each removed; an
// empty text has none, "a,,b" has an empty second element.
std::vector<std::string_view> SplitList(std::string_view list);

// Reads a signed integer: leading `blanks`, an optional sign, then decimal
// digits, or with `radixPrefixes` "$" hexadecimal or "%" binary digits, up
// to the first character that does not belong. No digits give 0; values
// beyond 32 bits saturate.
int32_t ReadInteger(std::string_view text, std::string_view blanks, bool radixPrefixes);

// Replaces every occurrence of `from` (found without regard to case) by `to`.
std::string ReplaceIgnoreCase(std::string_view text, std::string_view from, std::string_view to);

}  // namespace quillmark
