#pragma once

#include "engine/formats/freeimage.h"

#include <cstdint>
#include <memory>
#include <vector>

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

// A picture too large to be held whole, scaled down to fit `largestSide`
// from its bands of rows as they come, in any order: each pixel of the
// result is the mean of the pixels it covers.
class BandFitter {
 public:
  BandFitter(PictureSize size, unsigned largestSide);
  // The band's rows, the first being row `top` of the picture (0 at the
  // top), and its columns, the first being column `left`; any depth
  // FreeImage brings to 24 bits. False, with nothing added, when the band
  // cannot be brought there or does not lie inside the picture.
  bool Add(FIBITMAP* band, int64_t top, int64_t left = 0);
  // A 24-bit picture; null when none can be made.
  Bitmap Result() const;

 private:
  // The first source row or column of fitted row or column `bin`.
  static int64_t BinStart(int64_t bin, int64_t source, int64_t fitted) {
    return (bin * source + fitted - 1) / fitted;
  }

  PictureSize size_;
  PictureSize fitted_;
  std::vector<uint32_t> sums_;  // blue, green and red of each fitted pixel
};

}  // namespace quillmark
