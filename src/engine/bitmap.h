#pragma once

#include "engine/freeimage.h"

#include <cstdint>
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

// The size a picture takes when its longer side may be at most
// `largestSide` (0: any): its own, or scaled down, its proportions kept.
struct PictureSize {
  int64_t width = 0;
  int64_t height = 0;
  bool operator==(const PictureSize&) const = default;
};
PictureSize FittedSize(PictureSize size, unsigned largestSide);

// The picture itself when it fits `largestSide`, else a copy scaled down
// to fit (bilinear); null for null or when no copy can be made.
Bitmap Fitted(Bitmap picture, unsigned largestSide);

}  // namespace quillmark
