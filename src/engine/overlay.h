#pragma once

#include <memory>
#include <string_view>

#include "engine/bitmap.h"
#include "engine/naming.h"
#include "engine/settings.h"
#include "platform/drawing.h"

// Frames and watermarks: drawn into a transparent layer, handed to
// FreeImage and composited over the picture, which comes out 24-bit.
namespace quillmark {

// The colour of ParseHexColor with the given alpha.
Rgba ParseHexColorAlpha(std::string_view text, uint8_t alpha);

// The watermark font of the settings, or nothing when its face does not
// exist here; the job does not start then.
std::shared_ptr<const Font> LoadWatermarkFont(const Settings& settings);

// The picture a watermark shows, loaded for each converted file: BMP files
// through our reader, anything else through FreeImage; 32 bits.
Bitmap LoadWatermarkPicture(const std::string& path);

// A drawn layer as a 32-bit FreeImage bitmap with alpha, through PNG.
Bitmap LayerToBitmap(const Surface& layer);

Bitmap ApplyFrame(Bitmap picture, int width, int height, const Settings& settings);
Bitmap ApplyWatermark(Bitmap picture, int width, int height, const Settings& settings,
                      const Font* font, const TokenValues& values);

}  // namespace quillmark
