/*
 * Makes a watermark layer from a text or a picture file, finds its place and blends it into 24-bit
 * rows. A text is expanded, measured, drawn and turned, or cloned from WatermarkCache when it
 * repeats; a picture is prepared once by PreparePictureMark and borrowed through WatermarkSources.
 * PlaceWatermark brings both kinds together, cuts the layer to its area and gives a
 * PlacedWatermark, whose failed flag has to be checked before ApplyWatermarkToRows takes it. Along
 * the text path an empty optional means failure, and a null Bitmap inside it means nothing to
 * draw.
 */
#include "engine/chain/watermark.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/chain/blending.h"
#include "engine/formats/bmp_reader.h"
#include "engine/chain/edit_steps.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace quillmark {
namespace {

constexpr std::string_view kLineBreak = "%eol%";

// The lines of a watermark text, split at the line-break token in any case.
std::vector<std::string> SplitLines(const std::string& text) {
  // Replacing the token by itself looks idle, but it brings %EOL% or %Eol% to the lower-case
  // spelling that the case-sensitive find below needs.
  const std::string normalised = ReplaceIgnoreCase(text, kLineBreak, kLineBreak);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t found; (found = normalised.find(kLineBreak, start)) != std::string::npos;
       start = found + kLineBreak.size()) {
    lines.push_back(normalised.substr(start, found - start));
  }
  // The rest after the last token is added even when empty, so there is at least one line, and
  // MeasureBlock can count on lines[0]: "a%eol%" gives "a" and "", and an empty text gives one
  // empty line.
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
    // Each line takes the height of the tallest, so the lines stand at even steps, with no leading
    // after the last. Heights of 20 and 24 with a leading of 4 give a step of 28 and a height of
    // 24 + 28 = 52; a padding of 5 makes it 62.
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
    case TextAlignment::Left:
      return padding;
    case TextAlignment::Center:
      return RoundHalfAway(static_cast<float>(block.width - lineWidth) / 2.0f);
    case TextAlignment::Right:
      return block.width - lineWidth - padding;
  }
  return 0;  // an alignment of no name
}

void DrawLines(Surface& surface, const Font& font, const std::vector<std::string>& lines,
               const TextBlock& block, Rgba colour, TextMode mode, const Settings& settings) {
  const int padding = settings.textPadding;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A single line fills its block between the paddings, so the three alignments would come to
    // the same x.
    const int x = lines.size() == 1 ? padding : LineX(block, block.lines[i].width, settings);
    const int y = padding + static_cast<int>(i) * block.step;
    surface.DrawText(font, lines[i], x, y, colour, mode);
  }
}

// A watermark layer; no bitmap when there is nothing to draw. Nothing at
// all when it could not be drawn.
using Mark = std::optional<Bitmap>;

Mark TextWatermark(const Settings& settings, const Font& font, const std::string& text) {
  const std::vector<std::string> lines = SplitLines(text);
  const TextMode mode = settings.textAntialiasing ? TextMode::Vector : TextMode::Raster;
  const TextBlock block = MeasureBlock(font, lines, mode, settings);
  // A success with nothing to show, unlike the nullopt returns below, which PlaceWatermark turns
  // into a failure.
  if (block.width <= 0 || block.height <= 0) return Bitmap();
  Surface scratch(block.width, block.height);
  Surface layer(block.width, block.height);
  if (!scratch.Valid() || !layer.Valid()) return std::nullopt;
  // Raster text carries its opacity in the colours and is drawn straight onto the filled
  // background, so the finished surface is laid at 255. Vector text is drawn opaque on a surface
  // of its own; the opacities come in when background and text are laid on the layer, the text
  // second so that it ends on top.
  if (mode == TextMode::Raster) {
    scratch.Fill(ParseHexColorAlpha(settings.backColor, LayerOpacity(settings.backOpacity)));
    DrawLines(scratch, font, lines, block,
              ParseHexColorAlpha(settings.fontColor, LayerOpacity(settings.textOpacity)), mode, settings);
    layer.DrawSurface(scratch, 0, 0, 255);
  } else {
    Surface background(block.width, block.height);
    if (!background.Valid()) return std::nullopt;
    background.Fill(ParseHexColorAlpha(settings.backColor, 255));
    DrawLines(scratch, font, lines, block, ParseHexColorAlpha(settings.fontColor, 255), mode,
              settings);
    layer.DrawSurface(background, 0, 0, LayerOpacity(settings.backOpacity));
    layer.DrawSurface(scratch, 0, 0, LayerOpacity(settings.textOpacity));
  }
  Bitmap bitmap = LayerToBitmap(layer);
  // Returned as it is, a null bitmap would become a filled Mark and pass for nothing to draw.
  if (!bitmap) return std::nullopt;
  return bitmap;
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

// A picture file of any format FreeImage reads, decoded from memory after
// its header has shown a size within the limits.
Bitmap DecodePicture(std::string& bytes, const BmpLimits& limits) {
  auto* data = reinterpret_cast<BYTE*>(bytes.data());
  // The stream reads straight from bytes without a copy, so the string must stay unchanged until
  // FreeImage_CloseMemory.
  FIMEMORY* memory = FreeImage_OpenMemory(data, static_cast<DWORD>(bytes.size()));
  const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory, 0);
  Bitmap picture;
  if (format != FIF_UNKNOWN) {
    const Bitmap header(FreeImage_LoadFromMemory(format, memory, FIF_LOAD_NOPIXELS));
    // Counted at 4 bytes a pixel, since the mark ends up as 32-bit, and in 64 bits, since 65536 x
    // 65536 x 4 = 2^34 would wrap in 32. A header that did not load leaves the picture null.
    const uint64_t declared =
        header ? uint64_t{FreeImage_GetWidth(header.get())} * FreeImage_GetHeight(header.get()) * 4 : 0;
    // Loading the header moved the read position, and the full load starts from where the stream
    // stands.
    FreeImage_SeekMemory(memory, 0, SEEK_SET);
    if (header && declared <= limits.maxDecodedBytes) picture.reset(FreeImage_LoadFromMemory(format, memory, 0));
  }
  FreeImage_CloseMemory(memory);
  return picture;
}

// The opacity and greyscale of the settings, laid through a drawing surface
// as the layers of frames and text are.
Bitmap PictureLayer(Bitmap picture, const Settings& settings) {
  const int width = static_cast<int>(FreeImage_GetWidth(picture.get()));
  const int height = static_cast<int>(FreeImage_GetHeight(picture.get()));
  const unsigned opacity = LayerOpacity(settings.imageOpacity);
  for (int y = 0; y < height; ++y) {
    BYTE* p = FreeImage_GetScanLine(picture.get(), y);
    for (int x = 0; x < width; ++x, p += 4) {
      if (settings.imageGreyscale) {
        // The weights add up to 256, so white stays 255; pure red gives 77 x 255 >> 8 = 76.
        const auto grey = static_cast<BYTE>(
            (77 * p[FI_RGBA_RED] + 150 * p[FI_RGBA_GREEN] + 29 * p[FI_RGBA_BLUE]) >> 8);
        p[FI_RGBA_RED] = p[FI_RGBA_GREEN] = p[FI_RGBA_BLUE] = grey;
      }
      // The picture's own alpha is scaled, not replaced, and rounded down: 200 at an opacity of
      // 128 gives 100.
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
Mark Rotated(Mark mark, int angle) {
  // A failed or empty mark passes through as it is, and so does any mark with an angle outside 1
  // to 359, such as 0 or 360.
  if (!mark || !*mark || angle < 1 || angle > 359) return mark;
  Bitmap turned(FreeImage_Rotate(mark->get(), angle, nullptr));
  if (!turned) return std::nullopt;
  return turned;
}

// The turned text watermark of one file; drawn once for all the files
// whose text comes out the same.
Mark TextMark(const Settings& settings, const Font& font, const TokenValues& values,
              WatermarkCache* cache) {
  const std::string text = ExpandWatermarkText(settings, values);
  if (text.size() > kMaxWatermarkText) return std::nullopt;
  // The text is the whole key, so one cache must serve one font and one set of settings: after a
  // change of colour or angle it would still give the old mark.
  if (cache) {
    if (Bitmap kept = cache->Find(text)) return kept;
  }
  Mark mark = Rotated(TextWatermark(settings, font, text), settings.textRotation);
  // Kept turned but not yet through ScaleAsPasted, which PlaceWatermark runs on the mark it gets,
  // cached or new; a scaled one kept here would be scaled twice.
  if (cache && mark && *mark) cache->Keep(text, mark->get());
  return mark;
}

// FreeImage_Paste with alpha 255 into a transparent layer stores every
// channel c as (255 x c) >> 8; the watermark keeps that arithmetic.
void ScaleAsPasted(FIBITMAP* mark) {
  // 255 becomes 254, 128 becomes 127 and 0 stays 0. A mark must pass here once: a second pass
  // would take 254 down to 253.
  const unsigned height = FreeImage_GetHeight(mark), line = FreeImage_GetLine(mark);
  for (unsigned y = 0; y < height; ++y) {
    BYTE* bytes = FreeImage_GetScanLine(mark, static_cast<int>(y));
    for (unsigned i = 0; i < line; ++i) bytes[i] = static_cast<BYTE>((255u * bytes[i]) >> 8);
  }
}

struct PlacingArea {
  int width, height, left, top, offsetX, offsetY;
  Position position;
};

PlacingArea AreaFor(int w, int h, const Settings& s) {
  const bool text = s.doWatermark == WatermarkKind::Text;
  PlacingArea area{w, h, 0, 0, text ? s.textXOffset : s.imageXOffset,
                   text ? s.textYOffset : s.imageYOffset, text ? s.textPosition : s.imagePosition};
  const Boundary boundary = text ? s.textBoundary : s.imageBoundary;
  // With a frame drawn and chosen as the boundary, the area is the inside of the frame: a width of
  // 1000 with 20 on the left and 30 on the right gives 950, starting at 20.
  if (s.doFrame != FrameKind::None && boundary == Boundary::Frame) {
    area.width = w - s.solidLeft - s.solidRight;
    area.height = h - s.solidTop - s.solidBottom;
    area.left = s.solidLeft;
    area.top = s.solidTop;
  }
  return area;
}

// The size of the watermark's top-left part that fits the area.
struct Cut {
  int width, height;
  bool whole;
};

Cut CutToArea(FIBITMAP* mark, const PlacingArea& area) {
  const int width = static_cast<int>(FreeImage_GetWidth(mark));
  const int height = static_cast<int>(FreeImage_GetHeight(mark));
  // The offset counts as used space: in an area 100 wide, a mark of 90 with an offset of 20 is cut
  // to 80. An offset as large as the area leaves 0 or less, which PlaceWatermark takes as nothing
  // to draw.
  const bool tooWide = area.width < width + area.offsetX;
  const bool tooTall = area.height < height + area.offsetY;
  return {tooWide ? area.width - area.offsetX : width, tooTall ? area.height - area.offsetY : height,
          !tooWide && !tooTall};
}

struct Point {
  int x, y;
};

Point PlaceAt(const PlacingArea& area, int width, int height) {
  // A positive offset pushes inwards from its edge, and the centred places ignore it. In an area
  // of 800, a mark of 200 with an offset of 10 gets left 10, centre 300 and right 590.
  const int left = area.offsetX, centre = (area.width - width) / 2;
  const int right = area.width - width - area.offsetX;
  const int top = area.offsetY, middle = (area.height - height) / 2;
  const int bottom = area.height - height - area.offsetY;
  // By Position, from top-left to bottom-right.
  const Point positions[] = {{left, top},    {centre, top},    {right, top},
                             {left, middle}, {centre, middle}, {right, middle},
                             {left, bottom}, {centre, bottom}, {right, bottom}};
  const int index = ChoiceIndex(area.position);
  const bool named = index >= 0 && index < static_cast<int>(std::size(positions));
  const Point point = named ? positions[index] : Point{0, 0};
  return {point.x + area.left, point.y + area.top};
}

}  // namespace

std::shared_ptr<const Font> LoadWatermarkFont(const Settings& settings) {
  // By TextStyle and TextEffect; a value of no name draws plain text.
  constexpr FontStyle kStyles[] = {FontStyle::Regular, FontStyle::Bold, FontStyle::Italic,
                                   FontStyle::BoldItalic};
  constexpr FontEffect kEffects[] = {FontEffect::None, FontEffect::Underline, FontEffect::Strikeout};
  const int style = ChoiceIndex(settings.fontStyle), effect = ChoiceIndex(settings.fontEffect);
  const bool namedStyle = style >= 0 && style < static_cast<int>(std::size(kStyles));
  const bool namedEffect = effect >= 0 && effect < static_cast<int>(std::size(kEffects));
  return Font::Load(settings.font, settings.fontSize, namedStyle ? kStyles[style] : FontStyle::Regular,
                    namedEffect ? kEffects[effect] : FontEffect::None);
}

Bitmap PreparePictureMark(const Settings& settings, const BmpLimits& limits) {
  // Read like a list or profile file: only a regular file, never blocking
  // on a FIFO, never more than a picture may take.
  std::optional<std::string> bytes = ReadWholeFile(settings.image, limits.maxDecodedBytes);
  if (!bytes) return nullptr;
  const bool bmp = bytes->starts_with("BM");
  Bitmap picture = bmp ? ReadBmpMemory({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, limits).bitmap
                       : DecodePicture(*bytes, limits);
  if (!picture) return nullptr;
  if (FreeImage_GetBPP(picture.get()) != 32) {
    picture.reset(FreeImage_ConvertTo32Bits(picture.get()));
    if (!picture) return nullptr;
  } else if (bmp) {
    // Done for BMP alone: in other formats an alpha of 0 throughout is taken at its word, and the
    // mark stays invisible.
    MakeOpaqueWithoutAlpha(picture.get());
  }
  Bitmap layer = PictureLayer(std::move(picture), settings);
  if (!layer) return nullptr;
  Mark mark = Rotated(std::move(layer), settings.watermarkImageRotation);
  if (!mark || !*mark) return nullptr;
  // Scaled here, once for the job, because PlaceWatermark scales text marks and takes this one as
  // ready.
  ScaleAsPasted(mark->get());
  return std::move(*mark);
}

Bitmap WatermarkCache::Find(const std::string& text) const {
  const std::lock_guard guard(mutex_);
  if (!mark_ || text != text_) return nullptr;
  // Cloned under the lock, so that a Keep on another thread cannot free the mark in the middle of
  // the copy. The caller owns the clone and may change it.
  return Bitmap(FreeImage_Clone(mark_.get()));
}

void WatermarkCache::Keep(const std::string& text, FIBITMAP* mark) {
  // Copied before the lock is taken, to hold it briefly. If the copy fails, mark_ becomes null and
  // Find gives nothing, so the next file draws its own.
  Bitmap copy(FreeImage_Clone(mark));
  const std::lock_guard guard(mutex_);
  text_ = text;
  mark_ = std::move(copy);
}

namespace {

PlacedWatermark NotDrawn() {
  PlacedWatermark placed;
  placed.failed = true;
  return placed;
}

}  // namespace

PlacedWatermark PlaceWatermark(int width, int height, const Settings& settings, const WatermarkSources& sources,
                               const TokenValues& values) {
  PlacedWatermark placed;
  Mark mark = Bitmap();
  FIBITMAP* drawn = nullptr;  // stays null for a kind of no name
  if (settings.doWatermark == WatermarkKind::Text) {
    if (sources.font) mark = TextMark(settings, *sources.font, values, sources.cache);
    if (!sources.font || !mark) return NotDrawn();
    drawn = mark->get();
    if (drawn) ScaleAsPasted(drawn);
  } else if (settings.doWatermark == WatermarkKind::Image) {
    if (!sources.picture) return NotDrawn();
    drawn = sources.picture;
  }
  if (!drawn) return placed;

  const PlacingArea area = AreaFor(width, height, settings);
  const Cut cut = CutToArea(drawn, area);
  if (cut.width <= 0 || cut.height <= 0) return placed;  // nothing of it fits
  if (cut.whole) {
    // The move hands over ownership and leaves drawn valid. For a picture mark, owned stays empty
    // and the layer is borrowed from sources.picture, which must outlive the result.
    placed.owned = mark ? std::move(*mark) : Bitmap();
    placed.layer = drawn;
  } else {
    placed.owned.reset(FreeImage_Copy(drawn, 0, 0, cut.width, cut.height));
    if (!placed.owned) return NotDrawn();
    placed.layer = placed.owned.get();
  }
  const Point at = PlaceAt(area, cut.width, cut.height);
  placed.x = at.x;
  placed.y = at.y;
  return placed;
}

Bitmap ApplyWatermarkToRows(Bitmap picture, int top, int height, const PlacedWatermark& mark) {
  // A failed mark has no layer either and would pass unnoticed here, so callers look at failed
  // first.
  if (!picture || !mark.layer) return picture;
  // Blending the watermark alone gives what compositing a picture-sized
  // transparent layer holding it would; one that does not lie wholly inside
  // the picture is not drawn.
  BlendLayerOnRows(picture.get(), top, height, mark.layer, mark.x, mark.y);
  return picture;
}

Bitmap ApplyWatermark(Bitmap picture, int width, int height, const Settings& settings,
                      const WatermarkSources& sources, const TokenValues& values) {
  if (!picture || settings.doWatermark == WatermarkKind::None) return picture;
  // Comes after the early return, so a picture that gets no watermark keeps its depth.
  picture = To24Bits(std::move(picture));
  if (!picture) return picture;
  const PlacedWatermark mark = PlaceWatermark(width, height, settings, sources, values);
  if (mark.failed) return nullptr;
  return ApplyWatermarkToRows(std::move(picture), 0, height, mark);
}

}  // namespace quillmark
