/*
 * Turns, scales, recolours and changes the depth of a picture through FreeImage. Each step owns
 * the Bitmap it is given and returns the one to use next, either the same or a new one. No picture
 * stands for failure, and a later step passes it on, so steps can be chained and the result tested
 * once. Sizes are worked out apart from the pixels, by RotatedSize and ResizedSize, and the steps
 * check those sizes against the memory limit before they ask FreeImage for a result. Where a
 * FreeImage call does not suit a depth, the step goes to 24 bits first.
 */
#include "engine/chain/edit_steps.h"

#include "engine/chain/picture_strips.h"

#include <cmath>
#include <numbers>

namespace quillmark {
namespace {

unsigned Depth(const Bitmap& picture) { return FreeImage_GetBPP(picture.get()); }

// Converts to 24 bits when the picture's depth is one `needs24` rejects.
template <typename Predicate>
Bitmap To24BitsWhen(Bitmap picture, Predicate needs24) {
  // Read ahead of the call below, which moves the picture in one argument and needs its depth in
  // the other.
  const unsigned depth = Depth(picture);
  return ConvertTo24BitsIf(std::move(picture), needs24(depth));
}

// By ResizeFilter and DitherAlgorithm.
constexpr FREE_IMAGE_FILTER kResizeFilters[] = {FILTER_BOX,     FILTER_BILINEAR,
                                                FILTER_BSPLINE, FILTER_BICUBIC,
                                                FILTER_CATMULLROM, FILTER_LANCZOS3};

// Only values of FreeImage's enumeration are ever passed: it crashes on others.
constexpr FREE_IMAGE_DITHER kDitherAlgorithms[] = {
    FID_FS,           FID_BAYER4x4,    FID_BAYER8x8,     FID_BAYER16x16,
    FID_CLUSTER6x6,   FID_CLUSTER8x8,  FID_CLUSTER16x16};

// Worked in double, so huge sides cannot overflow. 10000 x 10000 needs a limit of at least
// 400,000,000 bytes, whatever the picture's real depth.
bool Fits(double width, double height, uint64_t maxBytes) {
  return width * height * 4.0 <= static_cast<double>(maxBytes);
}

// The choice's index picks the entry, so a table has to keep the order of its enumeration. A
// negative index or one past the end gives the fallback.
template <typename Table, typename Value, typename Choice>
Value FromTable(const Table& table, Choice choice, Value fallback) {
  const int index = ChoiceIndex(choice);
  const int size = static_cast<int>(std::size(table));
  return index >= 0 && index < size ? table[index] : fallback;
}

using Converter = FIBITMAP* (*)(FIBITMAP*);

// The converter makes a new bitmap, and `picture` stays with the caller, who frees it. A converter
// that fails gives no picture.
Bitmap Convert(const Bitmap& picture, Converter converter) {
  return Bitmap(converter(picture.get()));
}

// For these formats 8 bits means shades of grey in ApplyBitDepth; others get a palette of 256
// colours. The match is exact, in lower case.
bool IsGreyEightBitFormat(std::string_view conversion) {
  return conversion == "jpg" || conversion == "j2k" || conversion == "jp2" || conversion == "jxr";
}

}  // namespace

FREE_IMAGE_FILTER ResizeFilterOf(const Settings& settings) {
  return FromTable(kResizeFilters, settings.imageResizeAlgorithm, FILTER_BICUBIC);
}

FREE_IMAGE_DITHER DitherAlgorithmOf(const Settings& settings) {
  // The fallback keeps a setting out of range from reaching FreeImage as an unknown value.
  return FromTable(kDitherAlgorithms, settings.imageDitherAlgorithm, FID_FS);
}

// For the positive sizes ResizedSize passes, 2.4 gives 2 and 2.5 gives 3.
int RoundHalfAway(float value) { return static_cast<int>(std::floor(value + 0.5f)); }

int ResolveDimension(int value, SizeUnit unit, int current) {
  if (unit == SizeUnit::Pixels) return value;
  // The 0 is what ResizedSize reads as no resize.
  if (unit != SizeUnit::Percent) return 0;
  // In the default rounding mode, 50 percent of 5 is 2.5 and gives 2, while 50 percent of 7 is 3.5
  // and gives 4.
  return static_cast<int>(std::nearbyint(static_cast<double>(value) / 100.0 * current));
}

Bitmap ConvertTo24BitsIf(Bitmap picture, bool convert) {
  if (!picture || !convert) return picture;
  return Bitmap(FreeImage_ConvertTo24Bits(picture.get()));
}

PictureSize RotatedSize(PictureSize size, const Settings& settings) {
  const int angle = settings.imageRotation;
  // The same range as in ApplyRotation, and the two have to agree: 0, 360 and negative angles turn
  // nothing.
  const bool turns = settings.doImageRotation && angle >= 1 && angle <= 359;
  // An Advanced rotation keeps the canvas and loses the corners that leave it, so its size does
  // not change.
  if (!turns || settings.imageRotationType != RotationKind::Simple) return size;
  if (angle == 180) return size;
  if (angle == 90 || angle == 270) return {size.height, size.width};
  const double radians = angle * std::numbers::pi / 180.0;
  // The absolute values make one formula serve all four quadrants. 100 x 50 at 30 degrees gives
  // 111.6 x 93.3, rounded up to 112 x 94 and returned as 114 x 96.
  const double c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
  const auto width = static_cast<double>(size.width), height = static_cast<double>(size.height);
  // With room for rounding.
  return {static_cast<int64_t>(std::ceil(width * c + height * s)) + 2,
          static_cast<int64_t>(std::ceil(width * s + height * c)) + 2};
}

std::optional<PictureSize> ResizedSize(PictureSize size, const Settings& settings) {
  if (!settings.doImageResize) return std::nullopt;
  const auto width = static_cast<int>(size.width), height = static_cast<int>(size.height);
  int targetWidth = ResolveDimension(settings.imageWidth, settings.imageWidthUnit, width);
  int targetHeight = ResolveDimension(settings.imageHeight, settings.imageHeightUnit, height);
  // Both sides must be positive even with keepAspectRatio, although one of them is replaced below.
  if (targetWidth <= 0 || targetHeight <= 0) return std::nullopt;
  if (targetWidth == width && targetHeight == height) return std::nullopt;
  // Both sides have to be smaller for LargeImages to leave the picture alone: 200 x 100 with a
  // target of 300 x 80 is still resized.
  const bool smaller = width < targetWidth && height < targetHeight;
  if (settings.imageResizeType == ResizeKind::LargeImages && smaller) return std::nullopt;
  if (settings.keepAspectRatio) {
    // The picture's longer side keeps its target and the other follows from the ratio. With a
    // target of 800 x 800, 4000 x 3000 becomes 800 x 600 and 3000 x 4000 becomes 600 x 800.
    if (width >= height) {
      const float ratio = static_cast<float>(width) / static_cast<float>(height);
      targetHeight = RoundHalfAway(static_cast<float>(targetWidth) / ratio);
    } else {
      const float ratio = static_cast<float>(height) / static_cast<float>(width);
      targetWidth = RoundHalfAway(static_cast<float>(targetHeight) / ratio);
    }
  }
  return PictureSize{targetWidth, targetHeight};
}

Bitmap ApplyRotation(Bitmap picture, const Settings& settings, uint64_t maxBytes, unsigned threads) {
  const int angle = settings.imageRotation;
  if (!picture || !settings.doImageRotation || angle < 1 || angle > 359) return picture;
  const double width = FreeImage_GetWidth(picture.get());
  const double height = FreeImage_GetHeight(picture.get());
  // Leaves 24 and 32 bits as they are; palettes, 16 bits and the deep formats go to 24.
  picture = To24BitsWhen(std::move(picture), [](unsigned d) { return d <= 16 || d > 32; });
  if (!picture) return picture;
  if (settings.imageRotationType == RotationKind::Simple) {
    const PictureSize canvas = RotatedSize({static_cast<int64_t>(width), static_cast<int64_t>(height)}, settings);
    // The canvas can be far bigger than the picture: 1000 x 1000 at 45 degrees is reckoned as 1417
    // x 1417, or 8,031,556 bytes in place of 4,000,000.
    if (!Fits(static_cast<double>(canvas.width), static_cast<double>(canvas.height), maxBytes)) return nullptr;
    const RgbColour back = ParseHexColor(settings.imageRotationBackColor);
    // RGBQUAD is filled blue first, the reverse of the order in the setting's text.
    const RGBQUAD background{back.blue, back.green, back.red, 0};
    // Within 1 to 359 this means 90, 180 and 270. Other angles go to FreeImage in one piece,
    // whatever `threads` says.
    if (angle % 90 == 0 && WorthStrips(picture.get(), threads)) {
      return TurnOnStrips(picture.get(), angle, &background, threads);
    }
    return Bitmap(FreeImage_Rotate(picture.get(), angle, &background));
  }
  if (settings.imageRotationType == RotationKind::Advanced) {
    // Turns about the centre without a shift, on a canvas of the same size, so the limit needs no
    // check here.
    return Bitmap(FreeImage_RotateEx(picture.get(), angle, 0.0, 0.0, width / 2.0, height / 2.0, FALSE));
  }
  return picture;
}

Bitmap ApplyResize(Bitmap picture, int width, int height, const Settings& settings, uint64_t maxBytes,
                   unsigned threads) {
  // Percentages and the aspect ratio are worked from the width and height passed in, not from the
  // bitmap's own, so the caller has to pass the size they refer to.
  const std::optional<PictureSize> target = ResizedSize({width, height}, settings);
  if (!picture || !target) return picture;
  const auto targetWidth = static_cast<int>(target->width), targetHeight = static_cast<int>(target->height);
  if (!Fits(targetWidth, targetHeight, maxBytes)) return nullptr;
  const FREE_IMAGE_FILTER filter = ResizeFilterOf(settings);
  // Both ways use the same filter and target; the strips just share the work among threads.
  if (WorthStrips(picture.get(), threads)) {
    return RescaleOnStrips(picture.get(), targetWidth, targetHeight, filter, threads);
  }
  return Bitmap(FreeImage_Rescale(picture.get(), targetWidth, targetHeight, filter));
}

Bitmap ApplyFlip(Bitmap picture, const Settings& settings) {
  if (!picture) return picture;
  // Flips work on the bitmap itself, without a copy. With both settings on, the result is a half
  // turn.
  if (settings.doImageFlipHorizontal) FreeImage_FlipHorizontal(picture.get());
  if (settings.doImageFlipVertical) FreeImage_FlipVertical(picture.get());
  return picture;
}

Bitmap ApplyColorAdjustment(Bitmap picture, const Settings& settings) {
  if (!picture || !settings.doImageColorCorrection) return picture;
  // FreeImage's adjustment refuses 16 bits as it refuses fewer than 8.
  picture = To24BitsWhen(std::move(picture), [](unsigned d) { return d < 8 || d == 16 || d > 32; });
  // FALSE from FreeImage means a neutral adjustment: nothing to do.
  if (picture) {
    // Changes the picture in place, so the same bitmap is returned whatever the answer. Any
    // imageInvert other than 0 inverts.
    FreeImage_AdjustColors(picture.get(), settings.imageBrightness, settings.imageContrast,
                           settings.imageGamma, settings.imageInvert != 0);
  }
  return picture;
}

Bitmap ApplyGreyscale(Bitmap picture, const Settings& settings) {
  if (!picture || !settings.doImageGreyscale) return picture;
  // Depths up to 32 go to FreeImage as they are; a 48-bit picture, for one, drops to 24 first.
  picture = To24BitsWhen(std::move(picture), [](unsigned d) { return d > 32; });
  return picture ? Bitmap(FreeImage_ConvertToGreyscale(picture.get())) : nullptr;
}

Bitmap ApplyThreshold(Bitmap picture, const Settings& settings) {
  if (!picture || !settings.doImageThreshold) return picture;
  // Sends 1-bit pictures up to 24 bits as well as bringing deep ones down; the result has 1 bit
  // either way.
  picture = To24BitsWhen(std::move(picture), [](unsigned d) { return d < 4 || d > 32; });
  // The cast keeps the low eight bits, so the setting has to lie within 0 to 255: 256 would become
  // 0.
  const auto threshold = static_cast<BYTE>(settings.imageThreshold);
  return picture ? Bitmap(FreeImage_Threshold(picture.get(), threshold)) : nullptr;
}

Bitmap ApplyDither(Bitmap picture, const Settings& settings) {
  if (!picture || !settings.doImageDither) return picture;
  // The same depths as in ApplyThreshold: a picture already at 1 bit is raised to 24 and dithered
  // again.
  picture = To24BitsWhen(std::move(picture), [](unsigned d) { return d < 4 || d > 32; });
  return picture ? Bitmap(FreeImage_Dither(picture.get(), DitherAlgorithmOf(settings))) : nullptr;
}

Bitmap ApplyBitDepth(Bitmap picture, int target, std::string_view conversion) {
  if (!picture) return picture;
  const int current = static_cast<int>(FreeImage_GetBPP(picture.get()));
  // Comes before the switch, so a picture that already has the target depth is returned even when
  // no case below makes that depth.
  if (current == target) return picture;
  switch (target) {
    case 1:
      // Always Floyd-Steinberg: the dither chosen in the settings applies to ApplyDither alone.
      return Bitmap(FreeImage_Dither(picture.get(), FID_FS));
    case 4:
      return Convert(picture, FreeImage_ConvertTo4Bits);
    case 8:
      if (IsGreyEightBitFormat(conversion)) return Convert(picture, FreeImage_ConvertTo8Bits);
      // The quantizer is given 24 bits from any source depth, and picks up to 256 colours with no
      // palette entries reserved.
      picture = ConvertTo24BitsIf(std::move(picture), current != 24);
      if (!picture) return picture;
      return Bitmap(FreeImage_ColorQuantizeEx(picture.get(), FIQ_WUQUANT, 256, 0, nullptr));
    case 16:
      picture = ConvertTo24BitsIf(std::move(picture), current > 32);
      if (!picture) return picture;
      // Icons and Targa files get five bits for each colour; other formats get the sixth bit for
      // green.
      return Convert(picture, conversion == "ico" || conversion == "tga" ? FreeImage_ConvertTo16Bits555
                                                                         : FreeImage_ConvertTo16Bits565);
    case 24:
      return Convert(picture, FreeImage_ConvertTo24Bits);
    case 32:
      return Convert(picture, FreeImage_ConvertTo32Bits);
    case 48:
      // Three channels of 16 bits; the next case makes three of 32-bit floating point.
      return Convert(picture, FreeImage_ConvertToRGB16);
    case 96:
      return Convert(picture, FreeImage_ConvertToRGBF);
    default:
      // The caller gets no picture, the same answer as for a failed conversion, rather than one at
      // the wrong depth.
      return nullptr;
  }
}

}  // namespace quillmark
