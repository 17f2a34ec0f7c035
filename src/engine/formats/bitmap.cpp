/*
 * Creates, frees and shrinks FreeImage pictures. AllocatePicture tries to lay a bitmap around
 * pixels from PictureMemory, and BitmapDeleter hands them back, so the two must stay in step.
 * FittedSize sets the size that both ways of shrinking share: Fitted rescales a whole picture with
 * a bilinear filter, while BandFitter takes a picture in bands, adds each pixel to the sums of its
 * fitted pixel and leaves the averaging to Result.
 */
#include "engine/formats/bitmap.h"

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
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 = 16
  // bytes.
  const size_t pitch = (static_cast<size_t>(width) * static_cast<size_t>(bpp) + 31) / 32 * 4;
  // The pitch is later passed as an int and multiplied by the height, so both limits are checked
  // here; a 0 sends AllocatePicture on to FreeImage_Allocate.
  return pitch <= INT_MAX && pitch <= SIZE_MAX / static_cast<size_t>(height) ? pitch : 0;
}

}  // namespace

void BitmapDeleter::operator()(FIBITMAP* bitmap) const {
  // FreeImage releases only the header of a bitmap around outside pixels
  // (and of a view).
  PictureMemory::Return(FreeImage_GetBits(bitmap), bitmap);
  // Comes last, since the pixel pointer above is read from the bitmap this frees.
  FreeImage_Unload(bitmap);
}

Bitmap AllocatePicture(int width, int height, int bpp, unsigned redMask, unsigned greenMask,
                       unsigned blueMask) {
  const size_t pitch = PitchOf(width, height, bpp);
  if (void* pixels = pitch ? PictureMemory::Take(pitch * static_cast<size_t>(height)) : nullptr) {
    // The first FALSE makes FreeImage use the pixels in place, so they must live as long as the
    // picture. If no bitmap comes of it, they are given back before the plain allocation is tried.
    Bitmap picture(FreeImage_ConvertFromRawBitsEx(FALSE, static_cast<BYTE*>(pixels), FIT_BITMAP, width,
                                                  height, static_cast<int>(pitch), static_cast<unsigned>(bpp),
                                                  redMask, greenMask, blueMask, FALSE));
    if (picture) {
      PictureMemory::Hold(pixels, picture.get());
      return picture;
    }
    PictureMemory::Return(pixels);
  }
  return Bitmap(FreeImage_Allocate(width, height, bpp, redMask, greenMask, blueMask));
}

PictureSize FittedSize(PictureSize size, unsigned largestSide) {
  const int64_t side = std::max(size.width, size.height);
  if (largestSide == 0 || side <= largestSide) return size;
  const double factor = static_cast<double>(largestSide) / static_cast<double>(side);
  // Both sides are rounded down but stay at 1 or more: 4000 x 3000 fitted to 1000 gives 1000 x
  // 750, and 10000 x 3 fitted to 100 gives 100 x 1.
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

BandFitter::BandFitter(PictureSize size, unsigned largestSide)
    : size_(size), fitted_(FittedSize(size, largestSide)) {
  sums_.resize(static_cast<size_t>(fitted_.width * fitted_.height) * 3);
}

bool BandFitter::Add(FIBITMAP* band, int64_t top, int64_t left) {
  Bitmap converted;
  const bool colour = FreeImage_GetImageType(band) == FIT_BITMAP && FreeImage_GetBPP(band) == 24;
  if (!colour) converted.reset(FreeImage_ConvertTo24Bits(band));
  FIBITMAP* rows = colour ? band : converted.get();
  if (!rows) return false;
  const auto width = static_cast<int64_t>(FreeImage_GetWidth(rows));
  // A band may cover part of the width but has to lie inside it; rows past the bottom are left out
  // by the loop below instead.
  if (left < 0 || left + width > size_.width) return false;
  // The fitted column of each of the band's: x lies in bin b when
  // BinStart(b) <= x < BinStart(b + 1).
  std::vector<int64_t> bins(static_cast<size_t>(width));
  // Whole-number division spreads the columns evenly: of 10 columns on 3 bins, 0 to 3 go to the
  // first, 4 to 6 to the second and 7 to 9 to the third.
  for (int64_t x = 0; x < width; ++x) bins[static_cast<size_t>(x)] = (left + x) * fitted_.width / size_.width;
  const auto height = static_cast<int64_t>(FreeImage_GetHeight(rows));
  for (int64_t i = 0; i < height && top + i < size_.height; ++i) {
    // FreeImage keeps the bottom row first.
    const BYTE* pixel = FreeImage_GetScanLine(rows, static_cast<int>(height - 1 - i));
    const int64_t row = (top + i) * fitted_.height / size_.height;
    uint32_t* sums = sums_.data() + static_cast<size_t>(row * fitted_.width) * 3;
    for (int64_t x = 0; x < width; ++x, pixel += 3) {
      uint32_t* bin = sums + bins[static_cast<size_t>(x)] * 3;
      // Nothing records which pixels came, so bands may arrive in any order, but each pixel must
      // be added once.
      bin[0] += pixel[0], bin[1] += pixel[1], bin[2] += pixel[2];
    }
  }
  return true;
}

Bitmap BandFitter::Result() const {
  Bitmap picture = AllocatePicture(static_cast<int>(fitted_.width), static_cast<int>(fitted_.height), 24);
  if (!picture) return picture;
  for (int64_t row = 0; row < fitted_.height; ++row) {
    const int64_t rows = BinStart(row + 1, size_.height, fitted_.height) - BinStart(row, size_.height, fitted_.height);
    BYTE* line = FreeImage_GetScanLine(picture.get(), static_cast<int>(fitted_.height - 1 - row));
    const uint32_t* sums = sums_.data() + static_cast<size_t>(row * fitted_.width) * 3;
    for (int64_t column = 0; column < fitted_.width; ++column) {
      // The bin's full share of source pixels, whether or not they came: one that was not added
      // counts as black. Half the count is added before dividing, to round to the nearest: a sum
      // of 10 over 4 pixels gives (10 + 2) / 4 = 3.
      const int64_t count =
          rows * (BinStart(column + 1, size_.width, fitted_.width) - BinStart(column, size_.width, fitted_.width));
      for (int channel = 0; channel < 3; ++channel, ++sums, ++line) {
        *line = static_cast<BYTE>((*sums + count / 2) / std::max<int64_t>(count, 1));
      }
    }
  }
  return picture;
}

}  // namespace quillmark
