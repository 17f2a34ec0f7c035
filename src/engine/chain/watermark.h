#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "engine/formats/bitmap.h"
#include "engine/formats/bmp_reader.h"
#include "engine/job/naming.h"
#include "engine/settings/settings.h"
#include "platform/drawing.h"

// Text and picture watermarks: drawn into a transparent layer, turned,
// placed at one of nine positions and blended over the picture.
namespace quillmark {

// The watermark font of the settings, or nothing when its face does not
// exist here; the job does not start then.
std::shared_ptr<const Font> LoadWatermarkFont(const Settings& settings);

// The picture watermark of the settings, read once for a whole job and made
// ready to blend: greyscale and opacity applied, turned. BMP files go
// through our reader, others through FreeImage, within the limits of input
// pictures. Nothing when it cannot be read or prepared.
Bitmap PreparePictureMark(const Settings& settings, const BmpLimits& limits);

// The longest watermark text, after its tokens are replaced, that is drawn.
inline constexpr size_t kMaxWatermarkText = 65536;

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

// What a job prepares once for the watermarks of all its files.
struct WatermarkSources {
  const Font* font = nullptr;       // of a text watermark
  WatermarkCache* cache = nullptr;  // the text watermark drawn last, when kept
  FIBITMAP* picture = nullptr;      // a picture watermark, from PreparePictureMark
};

// The picture with the watermark of the settings, 24-bit; `width` and
// `height` are the picture's size after resize and rotation. A watermark
// that does not fit is cut or not drawn; nothing when the watermark the
// settings ask for could not be drawn (no memory, no font, a text too long).
Bitmap ApplyWatermark(Bitmap picture, int width, int height, const Settings& settings,
                      const WatermarkSources& sources, const TokenValues& values);

// The watermark of the settings made ready for a picture of `width` x
// `height`: drawn, cut to its area and placed. No layer when none is drawn
// (nothing of it fits, or a kind of no name); failed when the watermark the
// settings ask for could not be drawn.
struct PlacedWatermark {
  Bitmap owned;              // the layer, when it is not the job's picture watermark
  FIBITMAP* layer = nullptr;
  int x = 0, y = 0;          // its top-left corner, from the picture's
  bool failed = false;
};
PlacedWatermark PlaceWatermark(int width, int height, const Settings& settings, const WatermarkSources& sources,
                               const TokenValues& values);
// Blends the placed watermark into rows of a 24-bit picture `height` rows
// high that start at row `top`: the part of it those rows hold.
Bitmap ApplyWatermarkToRows(Bitmap picture, int top, int height, const PlacedWatermark& mark);

}  // namespace quillmark
