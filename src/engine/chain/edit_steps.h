#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/formats/bitmap.h"
#include "engine/formats/bmp_reader.h"
#include "engine/chain/colour.h"
#include "engine/settings/settings.h"

// The geometry and colour steps of a conversion. Each takes the working
// picture and returns the working picture; a step that is off returns it
// untouched, and given no picture it returns no picture.
namespace quillmark {

// Rounds the 32-bit float value to the nearest integer, halves away from zero.
int RoundHalfAway(float value);

// Pixels unchanged; percent of `current`, rounded half to even; a unit of
// no name gives 0.
int ResolveDimension(int value, SizeUnit unit, int current);

// The size of a picture after the rotation of the settings: a Simple
// rotation's canvas, exact for quarter turns, with room for rounding (a
// pixel or two) for other angles.
PictureSize RotatedSize(PictureSize size, const Settings& settings);
// The size the resize of the settings gives a picture; nothing when it
// leaves the picture as it is.
std::optional<PictureSize> ResizedSize(PictureSize size, const Settings& settings);

// FreeImage's filter and dither of the settings.
FREE_IMAGE_FILTER ResizeFilterOf(const Settings& settings);
FREE_IMAGE_DITHER DitherAlgorithmOf(const Settings& settings);

// Brings the picture to 24 bits when `convert` says its depth needs it.
Bitmap ConvertTo24BitsIf(Bitmap picture, bool convert);

// Rotation and resize give no picture when the result would exceed
// `maxBytes` at 4 bytes a pixel, the limit a job reads pictures with: a
// thin strip turned by 45 degrees or a huge target would otherwise ask for
// gigabytes. A big picture is resized or given a quarter turn on up to
// `threads` threads.
Bitmap ApplyRotation(Bitmap picture, const Settings& settings, uint64_t maxBytes, unsigned threads = 1);
Bitmap ApplyResize(Bitmap picture, int width, int height, const Settings& settings, uint64_t maxBytes,
                   unsigned threads = 1);
Bitmap ApplyFlip(Bitmap picture, const Settings& settings);
Bitmap ApplyColorAdjustment(Bitmap picture, const Settings& settings);
Bitmap ApplyGreyscale(Bitmap picture, const Settings& settings);
Bitmap ApplyThreshold(Bitmap picture, const Settings& settings);
Bitmap ApplyDither(Bitmap picture, const Settings& settings);

// Converts the picture to the target depth of the conversion; no picture
// for a depth no conversion makes.
Bitmap ApplyBitDepth(Bitmap picture, int target, std::string_view conversion);

}  // namespace quillmark
