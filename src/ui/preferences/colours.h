#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/edit_steps.h"
#include "resources/catalogue.h"

// Colours as the preferences window shows and stores them.
namespace quillmark {

// Six upper-case hexadecimal digits, red first.
std::string ColourToText(RgbColour colour);

// The colour's name when it is one of the named colours, else "Color #"
// and its upper-case text.
std::string ColourName(const TextCatalogue& catalogue, std::string_view text);

// The elements of a comma-separated list, spaces around each removed.
std::vector<std::string> ListElements(std::string_view list);

inline bool operator==(RgbColour a, RgbColour b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace quillmark
