#pragma once

#include <wx/gdicmn.h>

#include <optional>

#include "ui/main/layout.h"

// Where the windows that open beside the main window go on the screen, so
// that the main window, the preview and the preferences can be seen
// together.
namespace quillmark {

inline constexpr int kWindowGap = 10;

inline Box BoxOf(const wxRect& rect) { return Box{rect.x, rect.y, rect.width, rect.height}; }

// Where the preview goes: beside `owner` on a side with room for it, else
// at the screen's edge of a side where it leaves `avoid` (the owner's
// Convert button) free, the side with the more room first, else at the
// edge of the side with the more room; `wanted` wide or as wide as leaves
// `kept` of the screen's width for a window beside it (the preferences),
// which it leaves free on its other side, but no narrower than
// `narrowest`. Nothing where the screen has no room for that.
std::optional<Box> PlaceBeside(const Box& owner, const Box& avoid, const Box& screen, Box wanted, int kept,
                               int narrowest);

// Whether the two boxes share any pixel.
bool Overlap(const Box& a, const Box& b);

// The window moved along the screen's width to leave `avoid` free, where
// one side of it has the room; as it is otherwise.
Box MovedClearOf(Box window, const Box& avoid, const Box& screen);

}  // namespace quillmark
