/*
 * Makes, releases and shrinks the FreeImage bitmaps behind the Bitmap handle. AllocatePicture puts
 * the pixels in a PictureMemory block when it gets one and otherwise lets FreeImage allocate them,
 * so BitmapDeleter has to return the block as well as unload the header. Fitted scales to the size
 * that FittedSize works out.
 */
#include "engine/bitmap.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "platform/memory.h"

namespace quillmark {
namespace {

// The bytes of a row as FreeImage lays it out, or 0 when the size is not
// one a bitmap can have.
size_t PitchOf(int width, int height, int bpp) {
  if (width <= 0 || height <= 0 || bpp <= 0) return 0;
  // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
  // words, so 32 bytes.
  const size_t pitch = (static_cast<size_t>(width) * static_cast<size_t>(bpp) + 31) / 32 * 4;
  // FreeImage takes the pitch as an int, and AllocatePicture's pitch times height must not
  // overflow.
  return pitch <= INT_MAX && pitch <= SIZE_MAX / static_cast<size_t>(height) ? pitch : 0;
}

}  // namespace

void BitmapDeleter::operator()(FIBITMAP* bitmap) const {
  // FreeImage releases only the header of a bitmap around outside pixels.
  const BYTE* pixels = FreeImage_GetBits(bitmap);
  // The pixel address has to be read before this call, which frees the header.
  FreeImage_Unload(bitmap);
  PictureMemory::Return(pixels);
}

Bitmap AllocatePicture(int width, int height, int bpp, unsigned redMask, unsigned greenMask,
                       unsigned blueMask) {
  const size_t pitch = PitchOf(width, height, bpp);
  if (void* pixels = pitch ? PictureMemory::Take(pitch * static_cast<size_t>(height)) : nullptr) {
    Bitmap picture(FreeImage_ConvertFromRawBitsEx(FALSE, static_cast<BYTE*>(pixels), FIT_BITMAP, width,
                                                  height, static_cast<int>(pitch), static_cast<unsigned>(bpp),
                                                  redMask, greenMask, blueMask, FALSE));
    if (picture) return picture;
    // No handle took over the block, so no deleter would return it.
    PictureMemory::Return(pixels);
  }
  return Bitmap(FreeImage_Allocate(width, height, bpp, redMask, greenMask, blueMask));
}

PictureSize FittedSize(PictureSize size, unsigned largestSide) {
  const int64_t side = std::max(size.width, size.height);
  if (largestSide == 0 || side <= largestSide) return size;
  const double factor = static_cast<double>(largestSide) / static_cast<double>(side);
  // 4000 x 3000 with a limit of 1000 becomes 1000 x 750; 5000 x 2 with a limit of 100 would get
  // height 0 and is kept at 1.
  return {std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(size.width) * factor)),
          std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(size.height) * factor))};
}

Bitmap Fitted(Bitmap picture, unsigned largestSide) {
  if (!picture) return picture;
  const PictureSize size{FreeImage_GetWidth(picture.get()), FreeImage_GetHeight(picture.get())};
  const PictureSize fitted = FittedSize(size, largestSide);
  if (fitted == size) return picture;
  return Bitmap(FreeImage_Rescale(picture.get(), static_cast<int>(fitted.width), static_cast<int>(fitted.height),
                                  FILTER_BILINEAR));
}

}  // namespace quillmark
