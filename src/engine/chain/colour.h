#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A colour of the settings: read from and written as its "RRGGBB" text.
namespace quillmark {

struct RgbColour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  friend bool operator==(RgbColour, RgbColour) = default;
};

// "RRGGBB"; any other length (in characters) is black. Each pair is read up
// to its first character that is not a hexadecimal digit.
RgbColour ParseHexColor(std::string_view text);

// Six upper-case hexadecimal digits, red first.
std::string ColourToText(RgbColour colour);

}  // namespace quillmark
