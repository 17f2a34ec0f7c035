#include "engine/chain/blending.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/chain/edit_steps.h"

namespace quillmark {
namespace {

bool LiesInside(FIBITMAP* picture, int x, int y, int width, int height) {
  return x >= 0 && y >= 0 && x + width <= static_cast<int>(FreeImage_GetWidth(picture)) &&
         y + height <= static_cast<int>(FreeImage_GetHeight(picture));
}

// One row of straight B, G, R, A pixels onto one row of the 24-bit picture;
// both keep blue, green and red in the same first three bytes.
void BlendRow(const BYTE* in, BYTE* out, int width) {
  for (int column = 0; column < width; ++column, in += 4, out += 3) {
    const unsigned alpha = in[FI_RGBA_ALPHA];
    if (alpha == 255) {
      std::memcpy(out, in, 3);
    } else if (alpha != 0) {
      for (int channel = 0; channel < 3; ++channel) {
        out[channel] = static_cast<BYTE>((alpha * in[channel] + (255 - alpha) * out[channel]) >> 8);
      }
    }
  }
}

// The rows of a bitmap counted from the top, looked up once: FreeImage's
// own lookup of a scanline costs a dozen calls.
class RowsFromTop {
 public:
  explicit RowsFromTop(FIBITMAP* bitmap)
      : top_(FreeImage_GetScanLine(bitmap, static_cast<int>(FreeImage_GetHeight(bitmap)) - 1)),
        pitch_(static_cast<std::ptrdiff_t>(FreeImage_GetPitch(bitmap))) {}
  BYTE* operator[](int row) const { return top_ - row * pitch_; }

 private:
  BYTE* top_;
  std::ptrdiff_t pitch_;
};

}  // namespace

Rgba ParseHexColorAlpha(std::string_view text, uint8_t alpha) {
  const RgbColour colour = ParseHexColor(text);
  return {colour.red, colour.green, colour.blue, alpha};
}

uint8_t LayerOpacity(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

Bitmap To24Bits(Bitmap picture) {
  if (!picture) return picture;
  const bool is24 = FreeImage_GetBPP(picture.get()) == 24;
  return ConvertTo24BitsIf(std::move(picture), !is24);
}

Bitmap LayerToBitmap(const Surface& layer) {
  if (!layer.Valid()) return nullptr;
  Bitmap bitmap(FreeImage_Allocate(layer.Width(), layer.Height(), 32, FI_RGBA_RED_MASK,
                                   FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
  if (!bitmap) return nullptr;
  // FreeImage keeps the bottom row first: read into the last scanline and
  // step upwards.
  const auto pitch = static_cast<std::ptrdiff_t>(FreeImage_GetPitch(bitmap.get()));
  layer.ReadPixels(FreeImage_GetScanLine(bitmap.get(), layer.Height() - 1), -pitch);
  return bitmap;
}

bool BlendLayer(FIBITMAP* picture, FIBITMAP* layer, int x, int y) {
  return BlendLayerOnRows(picture, 0, static_cast<int>(FreeImage_GetHeight(picture)), layer, x, y);
}

bool BlendLayerOnRows(FIBITMAP* picture, int top, int height, FIBITMAP* layer, int x, int y) {
  const int width = static_cast<int>(FreeImage_GetWidth(layer));
  const int rows = static_cast<int>(FreeImage_GetHeight(layer));
  const bool inside = x >= 0 && y >= 0 && x + width <= static_cast<int>(FreeImage_GetWidth(picture)) &&
                      y + rows <= height;
  if (!inside) return false;
  const int held = static_cast<int>(FreeImage_GetHeight(picture));
  const RowsFromTop in(layer), out(picture);
  for (int row = std::max(0, top - y); row < rows && y + row < top + held; ++row) {
    BlendRow(in[row], out[y + row - top] + 3 * x, width);
  }
  return true;
}

bool BlendSurface(FIBITMAP* picture, const Surface& layer, int x, int y) {
  const int width = layer.Width(), height = layer.Height();
  if (!layer.Valid() || !LiesInside(picture, x, y, width, height)) return false;
  // A few rows at a time: they stay in the cache between reading and blending.
  constexpr int kRows = 16;
  std::vector<BYTE> rows(static_cast<size_t>(width) * 4 * kRows);
  const auto stride = static_cast<std::ptrdiff_t>(width) * 4;
  const RowsFromTop out(picture);
  for (int first = 0; first < height; first += kRows) {
    const int count = std::min(kRows, height - first);
    layer.ReadRows(first, count, rows.data(), stride);
    for (int row = 0; row < count; ++row) {
      BlendRow(rows.data() + row * stride, out[y + first + row] + 3 * x, width);
    }
  }
  return true;
}

}  // namespace quillmark
