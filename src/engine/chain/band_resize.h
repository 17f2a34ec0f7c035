#pragma once

#include <memory>

#include "engine/chain/band_stage.h"
#include "engine/formats/bitmap.h"

// The resize of a picture too big to be held, a band at a time, with the
// bytes FreeImage_Rescale gives the whole picture: FreeImage resizes each
// band across (its rows are each resized by themselves), and the stage
// resizes down over the window of rows FreeImage's weights reach, with
// those weights and FreeImage's rounding, on the pixels as FreeImage reads
// them (palette colours, 16-bit fields, the grey of 1-bit pixels).
namespace quillmark {

// `from` to `to` with the filter, the bands coming in `order`; each band's
// rows are made on up to `threads` threads.
std::unique_ptr<BandStage> MakeResizeStage(PictureSize from, PictureSize to, FREE_IMAGE_FILTER filter,
                                           BandOrder order, unsigned threads);

}  // namespace quillmark
