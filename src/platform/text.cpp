/*
 * Converts, compares and parses text whose bytes may not be valid UTF-8. DecodeAt is the base: the
 * loops that use it step by the length it reports, so they advance at least one byte and treat a
 * bad byte as a character of its own. Case mapping, matching without regard to case and the UTF-16
 * forms build on it, and AppendUtf8 writes code points back. DecodeTextFile picks among the
 * decoders, while Trim, SplitList and ReadInteger look at bytes alone. No state is kept between
 * calls.
 */
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>

#include "platform/case_mapping.h"

namespace quillmark {
namespace {

// One character of a UTF-8 text: its code point and its length in bytes.
// A byte that does not start a valid sequence is a character of its own
// value, one byte long, marked invalid.
struct Character {
  char32_t code = 0;
  size_t length = 1;
  bool valid = true;
};

// `pos` must lie inside the text. The lead byte gives the length and the top bits, and each
// further byte adds six bits: C3 A9 gives 3, then (3 << 6) | 0x29 = U+00E9.
Character DecodeAt(std::string_view text, size_t pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  const Character invalid{lead, 1, false};
  Character c;
  char32_t minimum = 0;
  if (lead < 0x80) return {lead, 1, true};
  if ((lead & 0xE0) == 0xC0) {
    c = {static_cast<char32_t>(lead & 0x1F), 2, true}, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    c = {static_cast<char32_t>(lead & 0x0F), 3, true}, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    c = {static_cast<char32_t>(lead & 0x07), 4, true}, minimum = 0x10000;
  } else {
    return invalid;
  }
  // A sequence cut off by the end of the text counts as invalid, so no byte past the end is read.
  if (pos + c.length > text.size()) return invalid;
  for (size_t i = 1; i < c.length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return invalid;
    c.code = (c.code << 6) | (byte(pos + i) & 0x3F);
  }
  const bool surrogate = c.code >= 0xD800 && c.code <= 0xDFFF;
  // `minimum` rejects overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
  // reach.
  if (c.code < minimum || c.code > 0x10FFFF || surrogate) return invalid;
  return c;
}

// Writes the shortest form, one to four bytes. Surrogates are not checked here, so callers have to
// replace them first.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Windows-1252 characters 0x80 to 0x9F; 0 marks the five unassigned ones,
// which Windows maps to the control code of the same value.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Pairs the bytes into code units; an odd last byte is dropped. 41 00 is U+0041 in little-endian
// order.
std::string Utf16BytesToUtf8(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    units += static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  }
  return Utf16ToUtf8(units);
}

std::string MapCase(std::string_view text, char32_t (*map)(char32_t)) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const Character c = DecodeAt(text, pos);
    if (c.valid) {
      AppendUtf8(out, map(c.code));
    } else {
      // The raw byte is copied, since AppendUtf8 would turn a stray FF into the two bytes C3 BF.
      out += text[pos];
    }
    pos += c.length;
  }
  return out;
}

// Byte length of `pattern` matched at `pos` of `text` without regard to
// case, or 0 when it does not match there.
size_t MatchIgnoreCase(std::string_view text, size_t pos, std::string_view pattern) {
  const size_t start = pos;
  for (size_t p = 0; p < pattern.size();) {
    if (pos >= text.size()) return 0;
    const Character a = DecodeAt(text, pos);
    const Character b = DecodeAt(pattern, p);
    // A stray byte E9 and a properly encoded U+00E9 share the code 0xE9 but must not match.
    if (a.valid != b.valid) return 0;
    if (a.valid ? UpperOf(a.code) != UpperOf(b.code) : a.code != b.code) return 0;
    pos += a.length;
    p += b.length;
  }
  // Measured in `text`, not `pattern`: characters that match may differ in encoded length.
  return pos - start;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const Character c = DecodeAt(text, pos);
    if (c.code >= 0x10000) {
      // Splits the 20 bits above 0x10000 into two halves: U+1F600 has offset 0xF600, which gives
      // D83D and DE00.
      const char32_t offset = c.code - 0x10000;
      out += static_cast<char16_t>(0xD800 + (offset >> 10));
      out += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    } else {
      out += static_cast<char16_t>(c.code);
    }
    pos += c.length;
  }
  return out;
}

// Must yield the same units as Utf8ToUtf16, so a change to one needs the other. Overflow wraps
// modulo 2^32. "ab" with factor 31 gives 97, then 98 + 97 x 31 = 3105.
uint32_t Utf16Hash(std::string_view text, uint32_t factor) {
  uint32_t hash = 0;
  for (size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {  // most file names are ASCII
      hash = byte + hash * factor;
      ++pos;
      continue;
    }
    const Character c = DecodeAt(text, pos);
    if (c.code >= 0x10000) {
      const char32_t offset = c.code - 0x10000;
      hash = static_cast<uint32_t>(0xD800 + (offset >> 10)) + hash * factor;
      hash = static_cast<uint32_t>(0xDC00 + (offset & 0x3FF)) + hash * factor;
    } else {
      hash = static_cast<uint32_t>(c.code) + hash * factor;
    }
    pos += c.length;
  }
  return hash;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    const bool high = code >= 0xD800 && code <= 0xDBFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Joins the pair and steps over its low half: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // U+1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    AppendUtf8(out, code);
  }
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  for (size_t pos = 0; pos < bytes.size();) {
    const Character c = DecodeAt(bytes, pos);
    if (!c.valid) return false;
    pos += c.length;
  }
  return true;
}

size_t Utf8SequenceLength(std::string_view bytes, size_t pos) {
  const Character c = DecodeAt(bytes, pos);
  return c.valid ? c.length : 0;
}

// No input fails: bytes outside 0x80 to 0x9F keep their value as code point, and 0x80 becomes
// U+20AC, three bytes long.
std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    char32_t code = byte;
    if (byte >= 0x80 && byte <= 0x9F && kWindows1252High[byte - 0x80] != 0) {
      code = kWindows1252High[byte - 0x80];
    }
    AppendUtf8(out, code);
  }
  return out;
}

// Marks are tested first, as FF and FE never occur in valid UTF-8 and a marked UTF-16 file would
// otherwise end up as Windows-1252.
std::string DecodeTextFile(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return Utf16BytesToUtf8(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return Utf16BytesToUtf8(bytes.substr(2), true);
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return Windows1252ToUtf8(bytes);
}

std::string ToUpper(std::string_view text) { return MapCase(text, UpperOf); }

std::string ToLower(std::string_view text) { return MapCase(text, LowerOf); }

// Upper-cased before the conversion, so that the mapping sees whole code points and not surrogate
// halves.
std::u16string WindowsNameKey(std::string_view name) { return Utf8ToUtf16(ToUpper(name)); }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // MatchIgnoreCase returns 0 both for no match and for an empty pattern, so empty texts are
  // settled here.
  if (a.empty() || b.empty()) return a.empty() && b.empty();
  // The match must cover all of `a`: "ab" matches the start of "abc", but 2 is not 3.
  return MatchIgnoreCase(a, 0, b) == a.size();
}

// The result is a view into `text` and lives no longer than its storage.
std::string_view Trim(std::string_view text, std::string_view characters) {
  const size_t first = text.find_first_not_of(characters);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(characters);
  return text.substr(first, last - first + 1);
}

std::vector<std::string_view> SplitList(std::string_view list) {
  std::vector<std::string_view> elements;
  if (list.empty()) return elements;
  while (true) {
    const size_t comma = list.find(',');
    // For the last element `comma` is npos and substr takes the rest. "a," thus ends with an empty
    // element.
    elements.push_back(Trim(list.substr(0, comma)));
    if (comma == std::string_view::npos) return elements;
    list.remove_prefix(comma + 1);
  }
}

int32_t ReadInteger(std::string_view text, std::string_view blanks, bool radixPrefixes) {
  size_t pos = text.find_first_not_of(blanks);
  if (pos == std::string_view::npos) return 0;
  const bool negative = text[pos] == '-';
  if (text[pos] == '-' || text[pos] == '+') ++pos;
  int base = 10;
  // The sign comes before the prefix: "-$1F" is -31.
  if (radixPrefixes && pos < text.size() && (text[pos] == '$' || text[pos] == '%')) {
    base = text[pos] == '$' ? 16 : 2;
    ++pos;
  }
  int64_t value = 0;
  for (; pos < text.size(); ++pos) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[pos])));
    // A character that is no digit gets the value `base`, which ends the loop, as does a digit too
    // large for the base.
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : base;
    if (digit >= base) break;
    // Capped at each step, so that a long row of digits cannot overflow 64 bits. The cap lies
    // beyond both 32-bit limits, so the clamp below still saturates.
    value = std::min<int64_t>(value * base + digit, int64_t{1} << 32);
  }
  value = negative ? -value : value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Goes from left to right and does not search inserted text again: "aaa" with "aa" replaced by "b"
// gives "ba".
std::string ReplaceIgnoreCase(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    if (const size_t matched = MatchIgnoreCase(text, pos, from)) {
      out.append(to);
      pos += matched;
    } else {
      // Copies a whole character, so that the next search does not start inside one.
      const size_t length = DecodeAt(text, pos).length;
      out.append(text.substr(pos, length));
      pos += length;
    }
  }
  return out;
}

}  // namespace quillmark
