#pragma once

#include "engine/formats/bitmap.h"
#include "engine/settings/settings.h"

// The solid frame: four bands of their own colours that meet on the
// diagonals, drawn band by band and blended with the frame's opacity.
namespace quillmark {

// The picture framed by the settings, 24-bit; `width` and `height` are the
// picture's size after resize and rotation. Nothing when the frame could
// not be drawn (no memory).
Bitmap ApplyFrame(Bitmap picture, int width, int height, const Settings& settings);
// The same for rows of the picture from row `top` (counted from its top):
// those rows framed as in the whole picture.
Bitmap ApplyFrameToRows(Bitmap picture, int top, int width, int height, const Settings& settings);

}  // namespace quillmark
