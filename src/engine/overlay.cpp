#include "engine/overlay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/bmp_reader.h"
#include "engine/edit_steps.h"
#include "platform/text.h"

namespace quillmark {
namespace {

constexpr std::string_view kLineBreak = "%eol%";

uint8_t Opacity(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

Bitmap To24Bits(Bitmap picture) {
  if (!picture) return picture;
  const bool is24 = FreeImage_GetBPP(picture.get()) == 24;
  return ConvertTo24BitsIf(std::move(picture), !is24);
}

std::string Number(int value) { return std::to_string(value); }

// A part of the picture, counted from its top-left corner.
struct Region {
  int left, top, width, height;
};

struct Corner {
  int x, y;
};

// One shape of the frame: a rectangle given by two opposite corners, or a
// four-sided polygon.
struct FrameShape {
  std::array<Corner, 4> corners;
  Rgba colour;
  bool rectangle;
};

// Whether any pixel of the region may lie inside the shape.
bool Touches(const FrameShape& shape, const Region& region) {
  const auto& c = shape.corners;
  const auto [minX, maxX] = std::minmax({c[0].x, c[1].x, c[2].x, c[3].x});
  const auto [minY, maxY] = std::minmax({c[0].y, c[1].y, c[2].y, c[3].y});
  return minX < region.left + region.width && maxX > region.left && minY < region.top + region.height &&
         maxY > region.top;
}

// "M x y l dx dy ... Z" through the corners, moved by (dx, dy).
std::string PathThrough(const std::array<Corner, 4>& corners, int dx, int dy) {
  std::string path = "M " + Number(corners[0].x + dx) + " " + Number(corners[0].y + dy);
  for (size_t i = 1; i < corners.size(); ++i) {
    path += " l " + Number(corners[i].x - corners[i - 1].x) + " " + Number(corners[i].y - corners[i - 1].y);
  }
  return path + " Z";
}

// The frame's shapes on a picture of w x h, in the order they are drawn.
// The corners lie under the diagonals where neighbouring bands meet, so
// that no seam shows through.
std::array<FrameShape, 8> FrameShapes(int w, int h, const Settings& s) {
  const int l = s.solidLeft, r = s.solidRight, t = s.solidTop, b = s.solidBottom;
  const Rgba left = ParseHexColorAlpha(s.solidLeftColor, 255);
  const Rgba right = ParseHexColorAlpha(s.solidRightColor, 255);
  const Rgba top = ParseHexColorAlpha(s.solidTopColor, 255);
  const Rgba bottom = ParseHexColorAlpha(s.solidBottomColor, 255);
  return {{
      {{{{0, 0}, {l, 0}, {l, t}, {0, t}}}, top, true},
      {{{{w - r, 0}, {w, 0}, {w, t}, {w - r, t}}}, right, true},
      {{{{w - r, h - b}, {w, h - b}, {w, h}, {w - r, h}}}, bottom, true},
      {{{{0, h - b}, {l, h - b}, {l, h}, {0, h}}}, left, true},
      {{{{0, 0}, {w, 0}, {w - r, t}, {l, t}}}, top, false},
      {{{{w, 0}, {w, h}, {w - r, h - b}, {w - r, t}}}, right, false},
      {{{{w, h}, {0, h}, {l, h - b}, {w - r, h - b}}}, bottom, false},
      {{{{0, h}, {0, 0}, {l, t}, {l, h - b}}}, left, false},
  }};
}

// The shapes on a surface that covers `region` of the picture; shapes
// that miss the region are not drawn.
void DrawFrameShapes(Surface& surface, const Region& region, const std::array<FrameShape, 8>& shapes) {
  const int x0 = -region.left, y0 = -region.top;  // the picture's origin on the surface
  for (const FrameShape& shape : shapes) {
    if (!Touches(shape, region)) continue;
    const Corner from = shape.corners[0], to = shape.corners[2];
    if (shape.rectangle) {
      surface.FillRectangle(x0 + from.x, y0 + from.y, to.x - from.x, to.y - from.y, shape.colour);
    } else {
      surface.FillPath(PathThrough(shape.corners, x0, y0), shape.colour);
    }
  }
}

// The frame over `region`, drawn at full opacity and then laid with the
// frame's opacity onto a transparent layer.
Surface FrameLayer(const Region& region, const std::array<FrameShape, 8>& frame, const Settings& settings) {
  Surface shapes(region.width, region.height);
  DrawFrameShapes(shapes, region, frame);
  const uint8_t opacity = Opacity(settings.solidOpacity);
  // Laid at full opacity onto a transparent layer, the shapes stay as they are.
  if (opacity == 255) return shapes;
  Surface layer(region.width, region.height);
  layer.DrawSurface(shapes, 0, 0, opacity);
  return layer;
}

// The four bands of the frame as disjoint parts of the picture: the frame
// is drawn band by band, never on a surface of the whole picture.
std::vector<Region> FrameRegions(int w, int h, const Settings& s) {
  const int t = std::clamp(s.solidTop, 0, h), b = std::clamp(s.solidBottom, 0, h - t);
  const int l = std::clamp(s.solidLeft, 0, w), r = std::clamp(s.solidRight, 0, w - l);
  const Region regions[] = {{0, 0, w, t}, {0, h - b, w, b}, {0, t, l, h - t - b}, {w - r, t, r, h - t - b}};
  std::vector<Region> drawn;
  for (const Region& region : regions) {
    if (region.width > 0 && region.height > 0) drawn.push_back(region);
  }
  return drawn;
}

// The lines of a watermark text, split at the line-break token in any case.
std::vector<std::string> SplitLines(const std::string& text) {
  const std::string normalised = ReplaceIgnoreCase(text, kLineBreak, kLineBreak);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t found; (found = normalised.find(kLineBreak, start)) != std::string::npos;
       start = found + kLineBreak.size()) {
    lines.push_back(normalised.substr(start, found - start));
  }
  lines.push_back(normalised.substr(start));
  return lines;
}

struct LineSize {
  int width;
  int height;
};

LineSize MeasureLine(const Font& font, const std::string& line, TextMode mode) {
  const TextExtent extent = MeasureText(font, line, mode);
  return {static_cast<int>(std::nearbyint(extent.width)),
          static_cast<int>(std::nearbyint(extent.height))};
}

struct TextBlock {
  int width = 0;
  int height = 0;
  int step = 0;  // from one line to the next
  std::vector<LineSize> lines;
};

TextBlock MeasureBlock(const Font& font, const std::vector<std::string>& lines, TextMode mode,
                       const Settings& settings) {
  TextBlock block;
  for (const std::string& line : lines) block.lines.push_back(MeasureLine(font, line, mode));
  if (lines.size() == 1) {
    block.width = block.lines[0].width;
    block.height = block.lines[0].height;
  } else {
    int widest = 10, tallest = 10;
    for (const LineSize& size : block.lines) {
      widest = std::max(widest, size.width);
      tallest = std::max(tallest, size.height);
    }
    block.step = tallest + settings.fontLeading;
    block.width = widest;
    block.height = tallest + static_cast<int>(lines.size() - 1) * block.step;
  }
  block.width += 2 * settings.textPadding;
  block.height += 2 * settings.textPadding;
  return block;
}

int LineX(const TextBlock& block, int lineWidth, const Settings& settings) {
  const int padding = settings.textPadding;
  switch (settings.textAlignment) {
    case 0:
      return padding;
    case 1:
      return RoundHalfAway(static_cast<float>(block.width - lineWidth) / 2.0f);
    case 2:
      return block.width - lineWidth - padding;
    default:
      return 0;
  }
}

void DrawLines(Surface& surface, const Font& font, const std::vector<std::string>& lines,
               const TextBlock& block, Rgba colour, TextMode mode, const Settings& settings) {
  const int padding = settings.textPadding;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int x = lines.size() == 1 ? padding : LineX(block, block.lines[i].width, settings);
    const int y = padding + static_cast<int>(i) * block.step;
    surface.DrawText(font, lines[i], x, y, colour, mode);
  }
}

Bitmap TextWatermark(const Settings& settings, const Font& font, const std::string& text) {
  const std::vector<std::string> lines = SplitLines(text);
  const TextMode mode = settings.textAntialiasing ? TextMode::Vector : TextMode::Raster;
  const TextBlock block = MeasureBlock(font, lines, mode, settings);
  Surface scratch(block.width, block.height);
  Surface layer(block.width, block.height);
  if (!scratch.Valid() || !layer.Valid()) return nullptr;
  if (mode == TextMode::Raster) {
    scratch.Fill(ParseHexColorAlpha(settings.backColor, Opacity(settings.backOpacity)));
    DrawLines(scratch, font, lines, block,
              ParseHexColorAlpha(settings.fontColor, Opacity(settings.textOpacity)), mode, settings);
    layer.DrawSurface(scratch, 0, 0, 255);
  } else {
    Surface background(block.width, block.height);
    background.Fill(ParseHexColorAlpha(settings.backColor, 255));
    DrawLines(scratch, font, lines, block, ParseHexColorAlpha(settings.fontColor, 255), mode,
              settings);
    layer.DrawSurface(background, 0, 0, Opacity(settings.backOpacity));
    layer.DrawSurface(scratch, 0, 0, Opacity(settings.textOpacity));
  }
  return LayerToBitmap(layer);
}

// A 32-bit picture whose alpha bytes are all 0 carries no alpha: 32-bit
// BMP files keep a reserved byte there.
void MakeOpaqueWithoutAlpha(FIBITMAP* picture) {
  const unsigned width = FreeImage_GetWidth(picture), height = FreeImage_GetHeight(picture);
  for (unsigned y = 0; y < height; ++y) {
    const BYTE* line = FreeImage_GetScanLine(picture, static_cast<int>(y));
    for (unsigned x = 0; x < width; ++x) {
      if (line[4 * x + FI_RGBA_ALPHA] != 0) return;
    }
  }
  for (unsigned y = 0; y < height; ++y) {
    BYTE* line = FreeImage_GetScanLine(picture, static_cast<int>(y));
    for (unsigned x = 0; x < width; ++x) line[4 * x + FI_RGBA_ALPHA] = 255;
  }
}

Bitmap PictureWatermark(const Settings& settings) {
  Bitmap picture = LoadWatermarkPicture(settings.image);
  if (!picture) return nullptr;
  const int width = static_cast<int>(FreeImage_GetWidth(picture.get()));
  const int height = static_cast<int>(FreeImage_GetHeight(picture.get()));
  const unsigned opacity = Opacity(settings.imageOpacity);
  for (int y = 0; y < height; ++y) {
    BYTE* p = FreeImage_GetScanLine(picture.get(), y);
    for (int x = 0; x < width; ++x, p += 4) {
      if (settings.imageGreyscale) {
        const auto grey = static_cast<BYTE>(
            (77 * p[FI_RGBA_RED] + 150 * p[FI_RGBA_GREEN] + 29 * p[FI_RGBA_BLUE]) >> 8);
        p[FI_RGBA_RED] = p[FI_RGBA_GREEN] = p[FI_RGBA_BLUE] = grey;
      }
      p[FI_RGBA_ALPHA] = static_cast<BYTE>(p[FI_RGBA_ALPHA] * opacity / 255);
    }
  }
  Surface layer(width, height);
  if (!layer.Valid()) return nullptr;
  FreeImage_FlipVertical(picture.get());  // surfaces start with the top row
  layer.WritePixels(FreeImage_GetBits(picture.get()), FreeImage_GetPitch(picture.get()));
  return LayerToBitmap(layer);
}

// The watermark turned by the angle of the settings, counter-clockwise.
Bitmap Rotated(Bitmap mark, int angle) {
  if (mark && angle >= 1 && angle <= 359) mark.reset(FreeImage_Rotate(mark.get(), angle, nullptr));
  return mark;
}

// The turned text watermark of one file; drawn once for all the files
// whose text comes out the same.
Bitmap TextMark(const Settings& settings, const Font& font, const TokenValues& values,
                WatermarkCache* cache) {
  const std::string text = ExpandWatermarkText(settings, values);
  if (cache) {
    if (Bitmap kept = cache->Find(text)) return kept;
  }
  Bitmap mark = Rotated(TextWatermark(settings, font, text), settings.textRotation);
  if (cache && mark) cache->Keep(text, mark.get());
  return mark;
}

// FreeImage_Paste with alpha 255 into a transparent layer stores every
// channel c as (255 x c) >> 8; the watermark keeps that arithmetic.
void ScaleAsPasted(FIBITMAP* mark) {
  const unsigned height = FreeImage_GetHeight(mark), line = FreeImage_GetLine(mark);
  for (unsigned y = 0; y < height; ++y) {
    BYTE* bytes = FreeImage_GetScanLine(mark, static_cast<int>(y));
    for (unsigned i = 0; i < line; ++i) bytes[i] = static_cast<BYTE>((255u * bytes[i]) >> 8);
  }
}

struct PlacingArea {
  int width, height, left, top, offsetX, offsetY, position;
};

PlacingArea AreaFor(int w, int h, const Settings& s) {
  const bool text = s.doWatermark == 1;
  PlacingArea area{w, h, 0, 0, text ? s.textXOffset : s.imageXOffset,
                   text ? s.textYOffset : s.imageYOffset, text ? s.textPosition : s.imagePosition};
  if (s.doFrame != 0 && (text ? s.textBoundary : s.imageBoundary) == 1) {
    area.width = w - s.solidLeft - s.solidRight;
    area.height = h - s.solidTop - s.solidBottom;
    area.left = s.solidLeft;
    area.top = s.solidTop;
  }
  return area;
}

// Cuts the watermark to its top-left part that fits the area; nothing when
// no pixel is left.
Bitmap FitIntoArea(Bitmap mark, const PlacingArea& area) {
  const int width = static_cast<int>(FreeImage_GetWidth(mark.get()));
  const int height = static_cast<int>(FreeImage_GetHeight(mark.get()));
  const bool tooWide = area.width < width + area.offsetX;
  const bool tooTall = area.height < height + area.offsetY;
  if (!tooWide && !tooTall) return mark;
  const int cutWidth = tooWide ? area.width - area.offsetX : width;
  const int cutHeight = tooTall ? area.height - area.offsetY : height;
  if (cutWidth <= 0 || cutHeight <= 0) return nullptr;
  return Bitmap(FreeImage_Copy(mark.get(), 0, 0, cutWidth, cutHeight));
}

struct Point {
  int x, y;
};

Point Position(const PlacingArea& area, int width, int height) {
  const int left = area.offsetX, centre = (area.width - width) / 2;
  const int right = area.width - width - area.offsetX;
  const int top = area.offsetY, middle = (area.height - height) / 2;
  const int bottom = area.height - height - area.offsetY;
  const Point positions[] = {{left, top},    {centre, top},    {right, top},
                             {left, middle}, {centre, middle}, {right, middle},
                             {left, bottom}, {centre, bottom}, {right, bottom}};
  const Point point = area.position >= 0 && area.position <= 8 ? positions[area.position] : Point{0, 0};
  return {point.x + area.left, point.y + area.top};
}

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

std::shared_ptr<const Font> LoadWatermarkFont(const Settings& settings) {
  constexpr FontStyle kStyles[] = {FontStyle::Regular, FontStyle::Bold, FontStyle::Italic,
                                   FontStyle::BoldItalic};
  constexpr FontEffect kEffects[] = {FontEffect::None, FontEffect::Underline, FontEffect::Strikeout};
  const FontStyle style = settings.fontStyle >= 0 && settings.fontStyle <= 3
                              ? kStyles[settings.fontStyle]
                              : FontStyle::Regular;
  const FontEffect effect = settings.fontEffect >= 0 && settings.fontEffect <= 2
                                ? kEffects[settings.fontEffect]
                                : FontEffect::None;
  return Font::Load(settings.font, settings.fontSize, style, effect);
}

Bitmap LoadWatermarkPicture(const std::string& path) {
  if (path.empty()) return nullptr;
  char signature[2] = {};
  std::ifstream(path, std::ios::binary).read(signature, 2);
  Bitmap picture;
  if (signature[0] == 'B' && signature[1] == 'M') {
    picture = ReadBmpFile(path).bitmap;
  } else {
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    if (format != FIF_UNKNOWN) picture.reset(FreeImage_Load(format, path.c_str(), 0));
  }
  if (!picture) return nullptr;
  if (FreeImage_GetBPP(picture.get()) == 32) {
    MakeOpaqueWithoutAlpha(picture.get());
    return picture;
  }
  return Bitmap(FreeImage_ConvertTo32Bits(picture.get()));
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
  const int width = static_cast<int>(FreeImage_GetWidth(layer));
  const int height = static_cast<int>(FreeImage_GetHeight(layer));
  if (!LiesInside(picture, x, y, width, height)) return false;
  const RowsFromTop in(layer), out(picture);
  for (int row = 0; row < height; ++row) BlendRow(in[row], out[y + row] + 3 * x, width);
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

Bitmap ApplyFrame(Bitmap picture, int width, int height, const Settings& settings) {
  if (!picture || settings.doFrame == 0) return picture;
  picture = To24Bits(std::move(picture));
  if (!picture || settings.doFrame != 1) return picture;
  const std::array<FrameShape, 8> shapes = FrameShapes(width, height, settings);
  for (const Region& region : FrameRegions(width, height, settings)) {
    BlendSurface(picture.get(), FrameLayer(region, shapes, settings), region.left, region.top);
  }
  return picture;
}

Bitmap WatermarkCache::Find(const std::string& text) const {
  const std::lock_guard guard(mutex_);
  if (!mark_ || text != text_) return nullptr;
  return Bitmap(FreeImage_Clone(mark_.get()));
}

void WatermarkCache::Keep(const std::string& text, FIBITMAP* mark) {
  Bitmap copy(FreeImage_Clone(mark));
  const std::lock_guard guard(mutex_);
  text_ = text;
  mark_ = std::move(copy);
}

Bitmap ApplyWatermark(Bitmap picture, int width, int height, const Settings& settings,
                      const Font* font, const TokenValues& values, WatermarkCache* cache) {
  if (!picture || settings.doWatermark == 0) return picture;
  picture = To24Bits(std::move(picture));
  if (!picture) return picture;
  Bitmap mark;
  if (settings.doWatermark == 1 && font) mark = TextMark(settings, *font, values, cache);
  if (settings.doWatermark == 2) mark = Rotated(PictureWatermark(settings), settings.watermarkImageRotation);
  if (!mark) return picture;

  const PlacingArea area = AreaFor(width, height, settings);
  if (mark) mark = FitIntoArea(std::move(mark), area);
  if (!mark) return picture;

  const Point at = Position(area, static_cast<int>(FreeImage_GetWidth(mark.get())),
                            static_cast<int>(FreeImage_GetHeight(mark.get())));
  // Blending the watermark alone gives what compositing a picture-sized
  // transparent layer holding it would; one that does not lie wholly inside
  // the picture is not drawn.
  ScaleAsPasted(mark.get());
  BlendLayer(picture.get(), mark.get(), at.x, at.y);
  return picture;
}

}  // namespace quillmark
