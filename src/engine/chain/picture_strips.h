#pragma once

#include <cstdint>
#include <functional>

#include "engine/formats/bitmap.h"

// The steps of one big picture on several threads: FreeImage works on
// strips of rows or columns side by side, and the strips are put together
// as one picture. Each gives the bytes the step gives on the whole picture
// (FreeImage's resize and quarter turns treat each row or column by
// itself), which the tests hold it to.
namespace quillmark {

// Whether a picture of this size and depth is worth cutting for `threads`:
// a megapixel or more, of 8 bits a pixel or more (FreeImage's steps lay
// out smaller pixels in bits across a row).
bool WorthStrips(FIBITMAP* picture, unsigned threads);

// FreeImage_Rescale's picture, each of its two passes on strips.
Bitmap RescaleOnStrips(FIBITMAP* picture, int width, int height, FREE_IMAGE_FILTER filter, unsigned threads);

// Each row of a band brought to `width` as FreeImage_Rescale brings it,
// on strips of rows.
Bitmap RescaleRowsOnStrips(FIBITMAP* band, int width, FREE_IMAGE_FILTER filter, unsigned threads);

// FreeImage_Rotate's picture for a quarter turn: 90, 180 or 270 degrees.
Bitmap TurnOnStrips(FIBITMAP* picture, int angle, const RGBQUAD* background, unsigned threads);

// A step that works on rows: it gets a view of a strip (the picture's own
// pixels) and the picture row of the strip's top, and gives the strip as
// it leaves it: the view itself when it worked in place, a new bitmap
// otherwise; null when it failed.
using RowStep = std::function<Bitmap(Bitmap strip, int64_t top)>;

// The picture after the step on each of its strips of rows, side by side;
// null when a strip failed.
Bitmap ApplyOnRowStrips(Bitmap picture, unsigned threads, const RowStep& step);

}  // namespace quillmark
