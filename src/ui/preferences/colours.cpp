/*
 * Turns a colour's hexadecimal text into a catalogue name or a "#" label, and paints plain colour
 * samples as bitmaps.
 */
#include "ui/preferences/colours.h"

#include <wx/dcmemory.h>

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

std::string ColourName(const TextCatalogue& catalogue, std::string_view text) {
  // The table is in upper case, so "ff8000" finds Orange; "12ab34" matches nothing and is labelled
  // with #12AB34.
  const std::string upper = ToUpper(text);
  for (const NamedColour& named : kNamedColours) {
    if (named.text == upper) return LookupText(catalogue, "Preferences", named.name);
  }
  return LookupText(catalogue, "Preferences", "Color") + " #" + upper;
}

wxBitmap Swatch(RgbColour colour, wxSize size) {
  wxBitmap swatch(size, 24);
  wxMemoryDC dc(swatch);
  dc.SetBackground(wxBrush(wxColour(colour.red, colour.green, colour.blue)));
  dc.Clear();
  // The bitmap has to be released from the drawing context before it is handed out for use
  // elsewhere.
  dc.SelectObject(wxNullBitmap);
  return swatch;
}

}  // namespace quillmark
