#pragma once

#include <memory>
#include <string>

#include "engine/chain/band_stage.h"
#include "engine/formats/bitmap.h"

// The dither of a picture too big to be held, a band at a time, with the
// bytes FreeImage_Dither gives the whole picture. An ordered dither is
// row by row, each row dithered at its place in the picture. Floyd and
// Steinberg's error diffusion goes as FreeImage goes, from the bottom row
// up, carrying its error rows from band to band; when the chain wants the
// rows top first, the 1-bit rows are put aside in a scratch file in
// `scratchFolder` and given back once the top row is made.
namespace quillmark {

// Whether the dither goes band by band with the library's bytes: error
// diffusion does when its edge thresholds are known (see the source).
bool DitherStreams(FREE_IMAGE_DITHER algorithm);

// Whether the dither takes the picture's bands bottom first, whatever order
// it gives them in.
bool DitherTakesBottomFirst(FREE_IMAGE_DITHER algorithm);

// The dither of a picture of `size` whose bands go on in `order`.
std::unique_ptr<BandStage> MakeDitherStage(FREE_IMAGE_DITHER algorithm, PictureSize size, BandOrder order,
                                           const std::string& scratchFolder);

// The grey picture FreeImage_Dither dithers, from a band as the chain's
// dither step takes it.
Bitmap DitherInput(FIBITMAP* band);

}  // namespace quillmark
