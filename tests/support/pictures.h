#pragma once

#include <array>
#include <string>

#include "engine/formats/bitmap.h"

// Small pictures made by tests, and pixel access counted from the top-left.
namespace quillmark::test {

// A picture of one colour; 32-bit pictures get the given alpha.
Bitmap SolidPicture(int width, int height, int bpp, std::array<int, 3> rgb, int alpha = 255);

// Red, green, blue (and alpha for 32 bits) at (x, y), y counted from the top.
std::array<int, 4> PixelAt(FIBITMAP* picture, int x, int y);

// Same depth, size and bytes in every row.
bool SamePixels(FIBITMAP* a, FIBITMAP* b);

// Saves with FreeImage; true on success.
bool SavePicture(FIBITMAP* picture, FREE_IMAGE_FORMAT format, const std::string& path, int flags = 0);

}  // namespace quillmark::test
