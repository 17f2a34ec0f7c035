#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "engine/bitmap.h"
#include "engine/naming.h"
#include "engine/settings.h"
#include "platform/drawing.h"

// Text and picture watermarks: drawn into a transparent layer, turned,
// placed at one of nine positions and blended over the picture.
namespace quillmark {

// The watermark font of the settings, or nothing when its face does not
// exist here; the job does not start then.
std::shared_ptr<const Font> LoadWatermarkFont(const Settings& settings);

// The picture a watermark shows: BMP files through our reader, anything
// else through FreeImage; 32 bits.
Bitmap LoadWatermarkPicture(const std::string& path);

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

// The picture with the watermark of the settings, 24-bit; `width` and
// `height` are the picture's size after resize and rotation. The cache,
// when there is one, serves every file of one job.
Bitmap ApplyWatermark(Bitmap picture, int width, int height, const Settings& settings,
                      const Font* font, const TokenValues& values, WatermarkCache* cache = nullptr);

}  // namespace quillmark
