#pragma once

#include "engine/freeimage.h"

#include <memory>

// The owning handle of a FreeImage bitmap: whoever holds it releases it.
namespace quillmark {

struct BitmapDeleter {
  void operator()(FIBITMAP* bitmap) const;
};

using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// A bitmap as FreeImage_Allocate makes it (zero pixels, a grey palette);
// a large one keeps its pixels in picture memory, which its handle gives
// back when it is released.
Bitmap AllocatePicture(int width, int height, int bpp, unsigned redMask = 0, unsigned greenMask = 0,
                       unsigned blueMask = 0);

}  // namespace quillmark
