/*
 * Makes one-colour FreeImage bitmaps, reads and compares their pixels and saves them. A picture
 * starts with 24 bits and is converted when another depth is asked for. FreeImage counts rows from
 * the bottom, which the pixel reader turns round, while the comparison goes through the raw rows
 * of both pictures.
 */
#include "support/pictures.h"

#include <cstring>

namespace quillmark::test {

Bitmap SolidPicture(int width, int height, int bpp, std::array<int, 3> rgb, int alpha) {
  Bitmap picture(FreeImage_Allocate(width, height, 24));
  // The fields are filled in the order blue, green, red, so the array is read backwards.
  RGBQUAD colour{static_cast<BYTE>(rgb[2]), static_cast<BYTE>(rgb[1]), static_cast<BYTE>(rgb[0]), 0};
  FreeImage_FillBackground(picture.get(), &colour, 0);
  if (bpp == 24) return picture;
  Bitmap converted;
  switch (bpp) {
    case 32:
      converted.reset(FreeImage_ConvertTo32Bits(picture.get()));
      // The conversion from 24 bits has no alpha to take over, so it is written into every pixel,
      // four bytes apart.
      for (int y = 0; y < height; ++y) {
        BYTE* line = FreeImage_GetScanLine(converted.get(), y);
        for (int x = 0; x < width; ++x) line[4 * x + FI_RGBA_ALPHA] = static_cast<BYTE>(alpha);
      }
      break;
    case 8:
      converted.reset(FreeImage_ColorQuantizeEx(picture.get(), FIQ_WUQUANT, 256, 0, nullptr));
      break;
    case 4:
      converted.reset(FreeImage_ConvertTo4Bits(picture.get()));
      break;
    case 1:
      converted.reset(FreeImage_Threshold(picture.get(), 128));
      break;
    default:
      // Any depth not named above ends as 16 bits with 5, 6 and 5 bits for the colours.
      converted.reset(FreeImage_ConvertTo16Bits565(picture.get()));
  }
  return converted;
}

std::array<int, 4> PixelAt(FIBITMAP* picture, int x, int y) {
  RGBQUAD colour{};
  // With a height of 10, y = 0 becomes row 9 and y = 9 becomes row 0.
  const int row = static_cast<int>(FreeImage_GetHeight(picture)) - 1 - y;
  // Up to 8 bits a pixel holds an index, which is looked up in the palette or, without one, taken
  // as a grey level.
  if (FreeImage_GetBPP(picture) <= 8) {
    BYTE index = 0;
    FreeImage_GetPixelIndex(picture, x, row, &index);
    const RGBQUAD* palette = FreeImage_GetPalette(picture);
    if (palette) colour = palette[index];
    else colour = {index, index, index, 0};
    return {colour.rgbRed, colour.rgbGreen, colour.rgbBlue, 255};
  }
  FreeImage_GetPixelColor(picture, x, row, &colour);
  return {colour.rgbRed, colour.rgbGreen, colour.rgbBlue,
          FreeImage_GetBPP(picture) == 32 ? colour.rgbReserved : 255};
}

bool SavePicture(FIBITMAP* picture, FREE_IMAGE_FORMAT format, const std::string& path, int flags) {
  return FreeImage_Save(format, picture, path.c_str(), flags) != FALSE;
}

bool SamePixels(FIBITMAP* a, FIBITMAP* b) {
  if (FreeImage_GetBPP(a) != FreeImage_GetBPP(b) || FreeImage_GetWidth(a) != FreeImage_GetWidth(b) ||
      FreeImage_GetHeight(a) != FreeImage_GetHeight(b)) {
    return false;
  }
  for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y) {
    // FreeImage_GetLine gives the bytes of a row without its padding, so the padding is not
    // compared. Palettes are not compared either.
    if (std::memcmp(FreeImage_GetScanLine(a, static_cast<int>(y)), FreeImage_GetScanLine(b, static_cast<int>(y)),
                    FreeImage_GetLine(a)) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace quillmark::test
