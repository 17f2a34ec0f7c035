/*
 * Checks the drawing of frames and watermarks on pictures, mostly by reading single pixels or by
 * measuring the box that a mark covers on a black picture. ApplyWatermark and ApplyFrame take over
 * the picture and return the result, at 24 bits in the cases that look at the depth. The layer
 * tests compare two routes to the same pixels: surfaces against bitmaps and PNG data, cached marks
 * against fresh ones, and blending against FreeImage's composite. Settings are shared within a
 * test, so each step changes or resets what the one before it left.
 */
#include "engine/overlay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "support/pictures.h"
#include "support/temp_folder.h"

namespace quillmark {
namespace {

using test::PixelAt;
using test::SolidPicture;
using Pixel = std::array<int, 4>;

// The default value stands for "nothing found" and is what the tests expect where no mark may
// appear.
struct Box {
  int left = -1, top = -1, width = 0, height = 0;
  bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << "(" << box.left << ", " << box.top << ") " << box.width << " x " << box.height;
}

// The smallest box holding every pixel that `matches`.
Box BoundingBox(FIBITMAP* picture, const std::function<bool(const Pixel&)>& matches) {
  const int width = static_cast<int>(FreeImage_GetWidth(picture));
  const int height = static_cast<int>(FreeImage_GetHeight(picture));
  // The limits start inside out, so the first matching pixel sets all four, and a right edge still
  // at -1 means that none matched.
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!matches(PixelAt(picture, x, y))) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  // Both edges are inside the box, hence the + 1: pixels 790 to 989 make a width of 200.
  return {left, top, right - left + 1, bottom - top + 1};
}

// Alpha is left out because PixelAt gives 255 for it on a 24-bit picture, which would make every
// pixel count.
bool NotBlack(const Pixel& p) { return p[0] + p[1] + p[2] > 0; }

class Overlay : public ::testing::Test {
 protected:
  Overlay() { ApplyDefaultSettings(settings, true, Edition{}, {}); }

  Bitmap Watermark(Bitmap picture) {
    // The size has to be read before the picture is moved into the call.
    const int w = static_cast<int>(FreeImage_GetWidth(picture.get()));
    const int h = static_cast<int>(FreeImage_GetHeight(picture.get()));
    return ApplyWatermark(std::move(picture), w, h, settings, font.get(), TokenValues{});
  }
  std::string WritePicture(const char* name, const Bitmap& picture, FREE_IMAGE_FORMAT format) {
    const std::string path = folder / name;
    EXPECT_TRUE(test::SavePicture(picture.get(), format, path));
    return path;
  }
  // Sets one offset for both directions. Opacity, greyscale and boundary keep what the test set
  // last, so a test that changes them must put them back itself.
  void PictureWatermark(const std::string& path, int position, int offset) {
    settings.doWatermark = 2;
    settings.image = path;
    settings.imagePosition = static_cast<int8_t>(position);
    settings.imageXOffset = settings.imageYOffset = offset;
  }

  Settings settings;
  // Stays null until a test loads it; picture watermarks do without.
  std::shared_ptr<const Font> font;
  test::TempFolder folder;
};

// The PNG hand-over the layers used to take: encode, load, 32 bits.
Bitmap LayerThroughPng(const Surface& layer) {
  std::vector<uint8_t> png = layer.EncodePng();
  // FreeImage reads straight from the vector and does not copy it, so `png` must live until the
  // memory is closed.
  FIMEMORY* memory = FreeImage_OpenMemory(png.data(), static_cast<DWORD>(png.size()));
  Bitmap bitmap(FreeImage_LoadFromMemory(FIF_PNG, memory, 0));
  FreeImage_CloseMemory(memory);
  // A PNG without transparency can load with fewer bits, while the layers are compared at 32. The
  // new bitmap is made before reset() frees the old one.
  if (FreeImage_GetBPP(bitmap.get()) != 32) bitmap.reset(FreeImage_ConvertTo32Bits(bitmap.get()));
  return bitmap;
}

bool SamePixels(FIBITMAP* a, FIBITMAP* b) {
  if (FreeImage_GetBPP(a) != FreeImage_GetBPP(b) || FreeImage_GetWidth(a) != FreeImage_GetWidth(b) ||
      FreeImage_GetHeight(a) != FreeImage_GetHeight(b)) {
    return false;
  }
  for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y) {
    // FreeImage_GetLine is the row length without padding, so the undefined bytes at the row ends
    // cannot cause a difference.
    if (std::memcmp(FreeImage_GetScanLine(a, static_cast<int>(y)), FreeImage_GetScanLine(b, static_cast<int>(y)),
                    FreeImage_GetLine(a)) != 0) {
      return false;
    }
  }
  return true;
}

TEST_F(Overlay, DirectHandOverGivesThePngPixels) {
  settings.font = "DejaVu Sans";
  font = LoadWatermarkFont(settings);
  Surface layer(120, 50);
  layer.Fill({10, 200, 90, 77});
  layer.FillPath("M 0 0 l 120 0 l -20 10 l -80 0 Z", {250, 0, 0, 255});
  layer.DrawText(*font, "Quillmark", 6, 12, {255, 255, 255, 180}, TextMode::Vector);
  // The second surface has full alpha everywhere, the other one a half transparent ground under an
  // opaque shape and blended text.
  Surface opaque(30, 20);
  opaque.Fill({1, 2, 3, 255});
  for (const Surface* surface : {&layer, &opaque}) {
    EXPECT_TRUE(SamePixels(LayerToBitmap(*surface).get(), LayerThroughPng(*surface).get()));
  }
}

TEST_F(Overlay, SurfacesBlendAsTheirBitmaps) {
  settings.font = "DejaVu Sans";
  font = LoadWatermarkFont(settings);
  Surface layer(70, 40);  // more rows than are read at a time
  layer.Fill({10, 200, 90, 77});
  layer.FillPath("M 0 0 l 70 0 l -20 10 l -30 0 Z", {250, 0, 0, 255});
  layer.DrawText(*font, "Quillmark", 2, 8, {255, 255, 255, 180}, TextMode::Vector);
  Bitmap direct = SolidPicture(100, 60, 24, {0, 0, 0});
  // The fixed seed gives the same noise in each run, so a failure can be repeated.
  std::mt19937 random(3);
  for (int y = 0; y < 60; ++y) {
    BYTE* p = FreeImage_GetScanLine(direct.get(), y);
    for (int i = 0; i < 100 * 3; ++i) p[i] = static_cast<BYTE>(random());
  }
  // Cloned before the first blend, as both routes change their picture in place and must start
  // from the same pixels.
  const Bitmap throughBitmap(FreeImage_Clone(direct.get()));
  ASSERT_TRUE(BlendSurface(direct.get(), layer, 20, 15));
  ASSERT_TRUE(BlendLayer(throughBitmap.get(), LayerToBitmap(layer).get(), 20, 15));
  EXPECT_TRUE(SamePixels(direct.get(), throughBitmap.get()));
  // 40 + 70 = 110 goes past the width of 100. A layer that does not fit is refused, not cut.
  EXPECT_FALSE(BlendSurface(direct.get(), layer, 40, 0));

  // A layer laid at full opacity onto a transparent one stays as it is.
  Surface copy(70, 40);
  copy.DrawSurface(layer, 0, 0, 255);
  EXPECT_TRUE(SamePixels(LayerToBitmap(copy).get(), LayerToBitmap(layer).get()));
}

TEST_F(Overlay, CachedWatermarksAreTheOnesDrawnAnew) {
  settings.font = "DejaVu Sans";
  font = LoadWatermarkFont(settings);
  settings.doWatermark = 1;
  settings.text = "Quillmark %n%";
  settings.textRotation = 30;
  WatermarkCache cache;
  // The second file finds its text kept; the third has another number.
  for (const int counter : {1, 1, 2}) {
    SCOPED_TRACE(counter);
    TokenValues values;
    // The counter goes into the text through %n%, so the kept watermark may serve the second round
    // but not the third.
    values.masks.counter = counter;
    const Bitmap cached =
        ApplyWatermark(SolidPicture(300, 200, 24, {20, 40, 60}), 300, 200, settings, font.get(), values, &cache);
    const Bitmap fresh =
        ApplyWatermark(SolidPicture(300, 200, 24, {20, 40, 60}), 300, 200, settings, font.get(), values);
    EXPECT_TRUE(SamePixels(cached.get(), fresh.get()));
  }
}

TEST_F(Overlay, BlendingGivesWhatFreeImageCompositeGives) {
  Bitmap picture = SolidPicture(64, 40, 24, {0, 0, 0});
  Bitmap layer = SolidPicture(64, 40, 32, {0, 0, 0});
  std::mt19937 random(5);
  for (int y = 0; y < 40; ++y) {
    BYTE* p = FreeImage_GetScanLine(picture.get(), y);
    BYTE* l = FreeImage_GetScanLine(layer.get(), y);
    for (int i = 0; i < 64 * 3; ++i) p[i] = static_cast<BYTE>(random());
    for (int i = 0; i < 64 * 4; ++i) l[i] = static_cast<BYTE>(random());
    // Bytes 3 and 7 are the alpha of the first two pixels: one leaves the picture untouched, the
    // other replaces it.
    l[3] = 0, l[7] = 255;  // both ends of alpha in every row
  }
  // The composite is a new bitmap and has to be made first, since BlendLayer writes into `picture`
  // itself.
  const Bitmap composite(FreeImage_Composite(layer.get(), FALSE, nullptr, picture.get()));
  ASSERT_TRUE(BlendLayer(picture.get(), layer.get(), 0, 0));
  EXPECT_TRUE(SamePixels(picture.get(), composite.get()));

  // The watermark once went through a paste into a transparent layer,
  // which scales every channel by 255/256; a watermark drawn now matches.
  const Bitmap small(FreeImage_Copy(layer.get(), 0, 0, 20, 10));
  const Bitmap blank(FreeImage_AllocateT(FIT_BITMAP, 64, 40, 32));
  ASSERT_TRUE(FreeImage_Paste(blank.get(), small.get(), 30, 25, 255));
  const Bitmap pasted(FreeImage_Composite(blank.get(), FALSE, nullptr, picture.get()));
  // Taken from the pasted layer and not from `small`, so that it carries the scaled channels which
  // the composite was made with.
  const Bitmap copy(FreeImage_Copy(blank.get(), 30, 25, 50, 35));
  ASSERT_TRUE(BlendLayer(picture.get(), copy.get(), 30, 25));
  EXPECT_TRUE(SamePixels(picture.get(), pasted.get()));
  // 50 + 20 = 70 is past the width of 64; a negative position is refused as well.
  EXPECT_FALSE(BlendLayer(picture.get(), small.get(), 50, 0));
  EXPECT_FALSE(BlendLayer(picture.get(), small.get(), -1, 0));
}

TEST_F(Overlay, FrameBandsMeetOnTheDiagonals) {
  settings.doFrame = 1;
  settings.solidLeft = settings.solidRight = settings.solidTop = settings.solidBottom = 20;
  settings.solidTopColor = "FF0000", settings.solidLeftColor = "0000FF";
  settings.solidRightColor = "00FF00", settings.solidBottomColor = "FFFF00";
  const Bitmap framed = ApplyFrame(SolidPicture(400, 300, 8, {90, 90, 90}), 400, 300, settings);
  ASSERT_EQ(FreeImage_GetBPP(framed.get()), 24u);
  const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255}, yellow{255, 255, 0, 255};
  // The nearer edge decides in a corner. (5, 2) is 2 from the top and 5 from the left, so it is
  // red, and (2, 5) is the reverse and blue. (395, 2) is 4 from the right edge and stays red,
  // while (397, 10) is 2 from it and turns green. (20, 20) is the first pixel inside the bands.
  EXPECT_EQ(PixelAt(framed.get(), 5, 2), red);
  EXPECT_EQ(PixelAt(framed.get(), 2, 5), blue);
  EXPECT_EQ(PixelAt(framed.get(), 395, 2), red);
  EXPECT_EQ(PixelAt(framed.get(), 397, 10), green);
  EXPECT_EQ(PixelAt(framed.get(), 200, 290), yellow);
  EXPECT_EQ(PixelAt(framed.get(), 200, 150)[0], 90);
  EXPECT_EQ(PixelAt(framed.get(), 20, 20)[0], 90);
}

TEST_F(Overlay, FrameOpacityAndDegenerateFrames) {
  settings.doFrame = 1;
  settings.solidTop = 10, settings.solidTopColor = "FFFFFF", settings.solidOpacity = 128;
  const Bitmap blended = ApplyFrame(SolidPicture(50, 40, 24, {0, 0, 0}), 50, 40, settings);
  // White at 128 of 255 over black gives about 128; the margin allows for rounding in the blend.
  EXPECT_NEAR(PixelAt(blended.get(), 25, 2)[0], 128, 2);

  settings.solidTop = 0;  // no widths: only the conversion to 24 bits
  const Bitmap plain = ApplyFrame(SolidPicture(50, 40, 8, {7, 7, 7}), 50, 40, settings);
  EXPECT_EQ(FreeImage_GetBPP(plain.get()), 24u);
  EXPECT_EQ(PixelAt(plain.get(), 0, 0)[0], 7);

  settings.doFrame = 2, settings.solidTop = 10;  // unknown frame type: converted, not framed
  const Bitmap other = ApplyFrame(SolidPicture(50, 40, 4, {0, 0, 0}), 50, 40, settings);
  EXPECT_EQ(FreeImage_GetBPP(other.get()), 24u);
  EXPECT_EQ(PixelAt(other.get(), 25, 2)[0], 0);

  settings.doFrame = 1, settings.solidLeft = settings.solidRight = 40;  // wider than the picture
  // Two bands of 40 overlap on a width of 50. What they look like is left open; a picture must
  // come back.
  EXPECT_NE(ApplyFrame(SolidPicture(50, 40, 24, {0, 0, 0}), 50, 40, settings), nullptr);
}

TEST_F(Overlay, PictureWatermarkPositions) {
  const std::string block = WritePicture("block.bmp", SolidPicture(200, 40, 24, {255, 255, 255}), FIF_BMP);
  const std::string wide = WritePicture("wide.bmp", SolidPicture(1200, 100, 24, {255, 255, 255}), FIF_BMP);
  struct Case {
    const char* name;
    std::string path;
    int position, offset, frame;
    Box box;
  };
  // Positions run by rows from 0 at the top left to 8 at the bottom right. Bottom-right lies at
  // 1000 - 200 - 10 = 790 and 800 - 40 - 10 = 750, and a frame of 20 moves it to 770 and 730. The
  // centre ignores the offset: (1000 - 200) / 2 = 400 and (800 - 40) / 2 = 380. The wide picture
  // starts at 10 and keeps 990 of its 1200 columns. A position beyond 8 puts the mark at (0, 0)
  // without the offset.
  const Case cases[] = {
      {"bottom-right", block, 8, 10, 0, {790, 750, 200, 40}},
      {"bottom-right inside the frame", block, 8, 10, 20, {770, 730, 200, 40}},
      {"middle-center", block, 4, 10, 0, {400, 380, 200, 40}},
      {"top-center inside the frame", block, 1, 0, 20, {400, 20, 200, 40}},
      {"cut to the area", wide, 0, 10, 0, {10, 10, 990, 100}},
      {"cut to nothing", block, 0, 1000, 0, {}},
      {"negative offset is not drawn", block, 0, -5, 0, {}},
      {"unknown position", block, 12, 10, 0, {0, 0, 200, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureWatermark(c.path, c.position, c.offset);
    // One number drives the frame, its widths and the boundary. ApplyFrame is not called here; the
    // frame settings just shrink the area in which the watermark is placed.
    settings.doFrame = c.frame ? 1 : 0;
    settings.imageBoundary = c.frame ? 1 : 0;
    settings.solidLeft = settings.solidRight = settings.solidTop = settings.solidBottom = c.frame;
    const Bitmap marked = Watermark(SolidPicture(1000, 800, 24, {0, 0, 0}));
    EXPECT_EQ(BoundingBox(marked.get(), NotBlack), c.box);
  }
}

TEST_F(Overlay, PictureWatermarkOpacityGreyAndAlpha) {
  PictureWatermark(WritePicture("red.bmp", SolidPicture(20, 10, 24, {255, 0, 0}), FIF_BMP), 0, 0);
  settings.imageOpacity = 128;
  EXPECT_NEAR(PixelAt(Watermark(SolidPicture(40, 40, 24, {0, 0, 0})).get(), 5, 5)[0], 128, 2);

  // Full opacity is put back first, or the grey value would be halved too.
  settings.imageOpacity = 255, settings.imageGreyscale = 1;
  const Pixel grey = PixelAt(Watermark(SolidPicture(40, 40, 24, {0, 0, 0})).get(), 5, 5);
  EXPECT_NEAR(grey[0], 76, 3);  // (77 x 255) >> 8, through FreeImage's composite rounding
  EXPECT_EQ(grey[1], grey[0]);
  EXPECT_EQ(grey[2], grey[0]);

  // Half of this PNG is transparent, and stays so.
  Bitmap halves = SolidPicture(20, 10, 32, {0, 255, 0}, 255);
  for (int y = 0; y < 10; ++y) {
    BYTE* line = FreeImage_GetScanLine(halves.get(), y);
    // Columns 10 to 19 become transparent, so the mark may cover no more than the left 10 x 10
    // pixels.
    for (int x = 10; x < 20; ++x) line[4 * x + FI_RGBA_ALPHA] = 0;
  }
  PictureWatermark(WritePicture("halves.png", halves, FIF_PNG), 0, 0);
  settings.imageGreyscale = 0;
  const Bitmap marked = Watermark(SolidPicture(40, 40, 24, {0, 0, 0}));
  EXPECT_EQ(BoundingBox(marked.get(), NotBlack), (Box{0, 0, 10, 10}));

  // A 32-bit BMP whose alpha bytes are all zero has no alpha at all.
  PictureWatermark(WritePicture("zero-alpha.bmp", SolidPicture(20, 10, 32, {0, 0, 255}, 0), FIF_BMP), 0, 0);
  EXPECT_EQ(BoundingBox(Watermark(SolidPicture(40, 40, 24, {0, 0, 0})).get(), NotBlack),
            (Box{0, 0, 20, 10}));

  // A watermark that cannot be loaded is no failure at this point: the picture comes back
  // unmarked, but still converted from 8 to 24 bits.
  settings.image = folder / "missing.png";
  const Bitmap none = Watermark(SolidPicture(40, 40, 8, {0, 0, 0}));
  EXPECT_EQ(FreeImage_GetBPP(none.get()), 24u);
  EXPECT_EQ(BoundingBox(none.get(), NotBlack), Box{});
}

TEST_F(Overlay, WatermarkFontsMustExist) {
  const auto load = [&](const char* face) {
    settings.font = face;
    return LoadWatermarkFont(settings) != nullptr;
  };
  EXPECT_TRUE(load("Arial"));  // an alias of an installed face
  EXPECT_TRUE(load("DejaVu Sans"));
  // There must be no silent fallback to another face, because the job check for a missing font
  // depends on the null result.
  EXPECT_FALSE(load("No Such Font Anywhere"));
  EXPECT_FALSE(load(""));
}

TEST_F(Overlay, TextBlockSizeAndLines) {
  settings.font = "DejaVu Sans";
  font = LoadWatermarkFont(settings);
  ASSERT_NE(font, nullptr);
  settings.doWatermark = 1;
  // The opaque red ground makes the whole text block measurable, and with position and offsets at
  // 0 it starts in the corner.
  settings.backColor = "FF0000", settings.backOpacity = 255;
  settings.fontColor = "FFFFFF";
  settings.textPadding = 4, settings.textPosition = 0;
  settings.textXOffset = settings.textYOffset = 0;
  // The green channel tells the red ground from the white letters; the wide limits leave room for
  // blended pixels.
  const auto red = [](const Pixel& p) { return p[0] > 200 && p[1] < 60; };
  const auto white = [](const Pixel& p) { return p[0] > 200 && p[1] > 200; };

  for (const int antialiased : {0, 1}) {
    SCOPED_TRACE(antialiased);
    settings.textAntialiasing = static_cast<int8_t>(antialiased);
    // The two modes can measure differently, so the expected size has to come from the mode that
    // is used for drawing.
    const TextMode mode = antialiased ? TextMode::Vector : TextMode::Raster;
    const TextExtent one = MeasureText(*font, "Hello", mode);
    settings.text = "Hello";
    const Box single = BoundingBox(Watermark(SolidPicture(300, 200, 24, {0, 0, 0})).get(), red);
    // The padding of 4 is added on both sides, hence + 8.
    EXPECT_NEAR(single.width, one.width + 8, 1);
    EXPECT_NEAR(single.height, one.height + 8, 1);

    settings.text = "Hello%Eol%Hello";
    settings.fontLeading = 3;
    const Box two = BoundingBox(Watermark(SolidPicture(300, 200, 24, {0, 0, 0})).get(), red);
    // Two line heights, the leading of 3 once between them, and the padding of 8.
    EXPECT_NEAR(two.height, 2 * one.height + 3 + 8, 2);
    EXPECT_EQ(two.width, single.width);

    settings.text = "Hi%eol%Hello", settings.textAlignment = 2;  // right-aligned lines
    const Bitmap right = Watermark(SolidPicture(300, 200, 24, {0, 0, 0}));
    const Box firstLine = BoundingBox(right.get(), [&](const Pixel& p) { return white(p); });
    EXPECT_GT(firstLine.left, 4);
    // Back to plain lines, so that the turned block below differs from `single` in nothing but its
    // rotation.
    settings.textAlignment = 0, settings.fontLeading = 0;

    settings.text = "Hello", settings.textRotation = 90;
    const Box turned = BoundingBox(Watermark(SolidPicture(300, 200, 24, {0, 0, 0})).get(), red);
    // A quarter turn swaps width and height exactly, without the margin needed for the measured
    // text.
    EXPECT_EQ(turned.width, single.height);
    EXPECT_EQ(turned.height, single.width);
    // The second round of the loop measures an upright block again.
    settings.textRotation = 0;
  }

  // The text and its opaque ground are still set, so a black result shows that without a font not
  // even the ground is drawn.
  const Bitmap withoutFont =
      ApplyWatermark(SolidPicture(50, 50, 24, {0, 0, 0}), 50, 50, settings, nullptr, TokenValues{});
  EXPECT_EQ(BoundingBox(withoutFont.get(), NotBlack), Box{});
}

TEST_F(Overlay, TextWatermarkOpacities) {
  settings.font = "DejaVu Sans";
  font = LoadWatermarkFont(settings);
  settings.doWatermark = 1, settings.text = "Hello", settings.textPosition = 0;
  settings.backColor = "FFFFFF", settings.backOpacity = 128;
  settings.textXOffset = settings.textYOffset = 0;
  for (const int antialiased : {0, 1}) {
    settings.textAntialiasing = static_cast<int8_t>(antialiased);
    const Bitmap marked = Watermark(SolidPicture(200, 100, 24, {0, 0, 0}));
    // The corner pixel shows the ground alone, white at 128 over black. If the opacity were
    // applied twice, about 64 would come out. Both text modes have to agree on this.
    EXPECT_NEAR(PixelAt(marked.get(), 0, 0)[0], 128, 2) << antialiased;
  }
}

}  // namespace
}  // namespace quillmark
