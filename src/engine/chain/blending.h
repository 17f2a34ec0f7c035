#pragma once

#include <cstdint>
#include <string_view>

#include "engine/formats/bitmap.h"
#include "platform/drawing.h"

// Layers over pictures: frames and watermarks are drawn into transparent
// layers and blended over the picture, which comes out 24-bit.
namespace quillmark {

// The colour of ParseHexColor with the given alpha.
Rgba ParseHexColorAlpha(std::string_view text, uint8_t alpha);

// An opacity setting as an alpha: below 0 is 0, above 255 is 255.
uint8_t LayerOpacity(int value);

// The picture in 24 bits, the depth layers are blended into.
Bitmap To24Bits(Bitmap picture);

// A drawn layer as a 32-bit FreeImage bitmap with straight alpha: the same
// pixels the PNG hand-over would give, without encoding a PNG.
Bitmap LayerToBitmap(const Surface& layer);

// Blends a 32-bit layer into a 24-bit picture in place, its top-left corner
// at (x, y) counted from the picture's top-left, with FreeImage_Composite's
// arithmetic: transparent pixels leave the picture alone, opaque ones
// replace it, others mix as (a * layer + (255 - a) * picture) >> 8.
// False (and nothing drawn) when the layer does not lie wholly inside.
bool BlendLayer(FIBITMAP* picture, FIBITMAP* layer, int x, int y);
// The same onto rows of a picture `height` rows high, of which `picture`
// holds those from row `top` on: the layer's rows that fall in them are
// blended. False when the layer does not lie wholly inside the whole picture.
bool BlendLayerOnRows(FIBITMAP* picture, int top, int height, FIBITMAP* layer, int x, int y);
// The same for a drawn layer, read row by row: what blending its
// LayerToBitmap would give, without the bitmap.
bool BlendSurface(FIBITMAP* picture, const Surface& layer, int x, int y);

}  // namespace quillmark
