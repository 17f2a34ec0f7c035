/*
 * Converts between six-digit hex text and a colour, red first; malformed text yields a colour too,
 * not an error.
 */
#include "engine/chain/colour.h"

#include <cstdio>

#include "platform/text.h"

namespace quillmark {
namespace {

int HexPair(std::u16string_view pair) {
  int value = 0;
  for (const char16_t c : pair) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    // Keeps the digits before a bad character: "7G" gives 7, "G7" gives 0.
    if (digit < 0) break;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

RgbColour ParseHexColor(std::string_view text) {
  // Six characters, as UTF-16 counts them; "é12345" is six as well.
  const std::u16string units = Utf8ToUtf16(text);
  if (units.size() != 6) return {};
  const std::u16string_view pairs = units;
  // A pair is at most FF, 255, so the casts lose nothing.
  return {static_cast<uint8_t>(HexPair(pairs.substr(0, 2))), static_cast<uint8_t>(HexPair(pairs.substr(2, 2))),
          static_cast<uint8_t>(HexPair(pairs.substr(4, 2)))};
}

std::string ColourToText(RgbColour colour) {
  // Six digits and the closing null take seven.
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", colour.red, colour.green, colour.blue);
  return text;
}

}  // namespace quillmark
