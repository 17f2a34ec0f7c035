#pragma once

#include <memory>
#include <mutex>
#include <string>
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

// A drawn layer as a 32-bit FreeImage bitmap with straight alpha: the same
// pixels the PNG hand-over would give, without encoding a PNG.
Bitmap LayerToBitmap(const Surface& layer);

// Blends a 32-bit layer into a 24-bit picture in place, its top-left corner
// at (x, y) counted from the picture's top-left, with FreeImage_Composite's
// arithmetic: transparent pixels leave the picture alone, opaque ones
// replace it, others mix as (a * layer + (255 - a) * picture) >> 8.
// False (and nothing drawn) when the layer does not lie wholly inside.
bool BlendLayer(FIBITMAP* picture, FIBITMAP* layer, int x, int y);
// The same for a drawn layer, read row by row: what blending its
// LayerToBitmap would give, without the bitmap.
bool BlendSurface(FIBITMAP* picture, const Surface& layer, int x, int y);

// The text watermark drawn last in a job, turned, for the next file whose
// text comes out the same: most jobs stamp one text on every picture.
class WatermarkCache {
 public:
  // A copy of the watermark kept for this text; nothing when there is none.
  Bitmap Find(const std::string& text) const;
  void Keep(const std::string& text, FIBITMAP* mark);

 private:
  mutable std::mutex mutex_;
  std::string text_;
  Bitmap mark_;
};

Bitmap ApplyFrame(Bitmap picture, int width, int height, const Settings& settings);
// The cache, when there is one, serves every file of one job.
Bitmap ApplyWatermark(Bitmap picture, int width, int height, const Settings& settings,
                      const Font* font, const TokenValues& values, WatermarkCache* cache = nullptr);

}  // namespace quillmark
