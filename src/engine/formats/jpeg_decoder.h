#pragma once

#include <string_view>

#include "engine/formats/bitmap.h"

namespace quillmark {

// The JPEG decoded with libjpeg's defaults, as the desktop's viewers decode
// it, into a 24-bit picture whose longer side is at most `largestSide` (0:
// its own size). A large picture is decoded at a fraction of its size by
// libjpeg itself, so that the whole picture is never held, then scaled to
// fit. Null when the bytes are no JPEG.
Bitmap DecodeJpeg(std::string_view bytes, unsigned largestSide);

}  // namespace quillmark
