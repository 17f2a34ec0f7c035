#pragma once

#include <wx/bitmap.h>

#include <string>
#include <string_view>

#include "engine/chain/colour.h"
#include "resources/catalogue.h"

// Colours as the preferences window shows them.
namespace quillmark {

// The colour's name when it is one of the named colours, else "Color #"
// and its upper-case text.
std::string ColourName(const TextCatalogue& catalogue, std::string_view text);

// A swatch of the colour, as colour buttons and lists show it.
wxBitmap Swatch(RgbColour colour, wxSize size);
inline const wxSize kSwatchSize{34, 12};  // of a colour button

}  // namespace quillmark
