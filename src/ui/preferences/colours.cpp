#include "ui/preferences/colours.h"

#include <cstdio>

#include "platform/text.h"

namespace quillmark {
namespace {

struct NamedColour {
  std::string_view name;  // catalogue key of group Preferences
  std::string_view text;
};

constexpr NamedColour kNamedColours[] = {
    {"Black", "000000"}, {"Silver", "C0C0C0"}, {"Gray", "808080"},   {"White", "FFFFFF"},  {"Maroon", "800000"},
    {"Red", "FF0000"},   {"Purple", "800080"}, {"Fuchsia", "FF00FF"}, {"Green", "008000"}, {"Lime", "00FF00"},
    {"Olive", "808000"}, {"Yellow", "FFFF00"}, {"Navy", "000080"},   {"Blue", "0000FF"},   {"Teal", "008080"},
    {"Aqua", "00FFFF"},  {"Orange", "FF8000"}, {"Brown", "804000"},  {"Violet", "8000FF"},
};

}  // namespace

std::string ColourToText(RgbColour colour) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", colour.red, colour.green, colour.blue);
  return text;
}

std::string ColourName(const TextCatalogue& catalogue, std::string_view text) {
  const std::string upper = ToUpper(text);
  for (const NamedColour& named : kNamedColours) {
    if (named.text == upper) return LookupText(catalogue, "Preferences", named.name);
  }
  return LookupText(catalogue, "Preferences", "Color") + " #" + upper;
}

std::vector<std::string> ListElements(std::string_view list) {
  std::vector<std::string> elements;
  if (list.empty()) return elements;
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    elements.emplace_back(Trim(list.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    if (comma == std::string_view::npos) return elements;
    start = comma + 1;
  }
}

}  // namespace quillmark
