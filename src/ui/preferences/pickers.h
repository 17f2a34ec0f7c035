#pragma once

#include <string>

#include "ui/preferences/row_binding.h"

class wxChoice;

// The dialogs behind the rows' buttons: a colour, a colour added to its
// list, a font with its size and style, the watermark picture.
namespace quillmark {

void PickColour(PreferenceRow& row, RowContext& context);
// A colour not listed yet joins the list, even when the window is cancelled.
void PickListColour(PreferenceRow& row, RowContext& context);
// Sets the font, its size and style rows; a face not listed yet joins the
// list, even when the window is cancelled.
void PickFont(PreferenceRow& row, RowContext& context);
void PickImage(PreferenceRow& row, RowContext& context);

// Selects the first entry that equals the text ignoring case, if any.
void SelectIgnoringCase(wxChoice* list, const std::string& text);

}  // namespace quillmark
