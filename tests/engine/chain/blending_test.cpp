/*
 * Checks the blending of drawn layers into pictures against slower or older routes to the same
 * pixels: a layer turned straight into a bitmap against one sent through a PNG, BlendSurface
 * against BlendLayer, and BlendLayer against FreeImage's composite. Blending changes the picture
 * in place, so each test makes its copy or reference result before the call. Random pixels from
 * fixed seeds make the runs repeatable.
 */
#include "engine/chain/blending.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/chain/watermark.h"
#include "support/pictures.h"

namespace quillmark {
namespace {

using test::SamePixels;
using test::SolidPicture;

std::shared_ptr<const Font> TestFont() {
  Settings settings;
  ApplyDefaultSettings(settings, true, Edition{}, {});
  settings.font = "DejaVu Sans";
  return LoadWatermarkFont(settings);
}

// The PNG hand-over the layers used to take: encode, load, 32 bits.
Bitmap LayerThroughPng(const Surface& layer) {
  // The stream reads from this buffer, which must stay alive until the stream is closed.
  std::vector<uint8_t> png = layer.EncodePng();
  FIMEMORY* memory = FreeImage_OpenMemory(png.data(), static_cast<DWORD>(png.size()));
  Bitmap bitmap(FreeImage_LoadFromMemory(FIF_PNG, memory, 0));
  FreeImage_CloseMemory(memory);
  // The conversion runs before reset frees the old bitmap, so its source is still valid.
  if (FreeImage_GetBPP(bitmap.get()) != 32) bitmap.reset(FreeImage_ConvertTo32Bits(bitmap.get()));
  return bitmap;
}

TEST(Blending, DirectHandOverGivesThePngPixels) {
  const auto font = TestFont();
  Surface layer(120, 50);
  // Partly transparent ground, an opaque shape and text of a third opacity give the layer a mix of
  // alpha values; the second surface covers the fully opaque case.
  layer.Fill({10, 200, 90, 77});
  layer.FillPath("M 0 0 l 120 0 l -20 10 l -80 0 Z", {250, 0, 0, 255});
  layer.DrawText(*font, "Quillmark", 6, 12, {255, 255, 255, 180}, TextMode::Vector);
  Surface opaque(30, 20);
  opaque.Fill({1, 2, 3, 255});
  for (const Surface* surface : {&layer, &opaque}) {
    EXPECT_TRUE(SamePixels(LayerToBitmap(*surface).get(), LayerThroughPng(*surface).get()));
  }
}

TEST(Blending, SurfacesBlendAsTheirBitmaps) {
  const auto font = TestFont();
  Surface layer(70, 40);  // more rows than are read at a time
  layer.Fill({10, 200, 90, 77});
  layer.FillPath("M 0 0 l 70 0 l -20 10 l -30 0 Z", {250, 0, 0, 255});
  layer.DrawText(*font, "Quillmark", 2, 8, {255, 255, 255, 180}, TextMode::Vector);
  Bitmap direct = SolidPicture(100, 60, 24, {0, 0, 0});
  std::mt19937 random(3);
  for (int y = 0; y < 60; ++y) {
    BYTE* p = FreeImage_GetScanLine(direct.get(), y);
    for (int i = 0; i < 100 * 3; ++i) p[i] = static_cast<BYTE>(random());
  }
  // Cloned after the random fill and before either blend, so both routes start from the same
  // pixels.
  const Bitmap throughBitmap(FreeImage_Clone(direct.get()));
  ASSERT_TRUE(BlendSurface(direct.get(), layer, 20, 15));
  ASSERT_TRUE(BlendLayer(throughBitmap.get(), LayerToBitmap(layer).get(), 20, 15));
  EXPECT_TRUE(SamePixels(direct.get(), throughBitmap.get()));
  // 40 + 70 = 110 passes the picture's width of 100, so the layer is refused.
  EXPECT_FALSE(BlendSurface(direct.get(), layer, 40, 0));

  // A layer laid at full opacity onto a transparent one stays as it is.
  Surface copy(70, 40);
  copy.DrawSurface(layer, 0, 0, 255);
  EXPECT_TRUE(SamePixels(LayerToBitmap(copy).get(), LayerToBitmap(layer).get()));
}

TEST(Blending, BlendingGivesWhatFreeImageCompositeGives) {
  Bitmap picture = SolidPicture(64, 40, 24, {0, 0, 0});
  Bitmap layer = SolidPicture(64, 40, 32, {0, 0, 0});
  std::mt19937 random(5);
  for (int y = 0; y < 40; ++y) {
    BYTE* p = FreeImage_GetScanLine(picture.get(), y);
    BYTE* l = FreeImage_GetScanLine(layer.get(), y);
    for (int i = 0; i < 64 * 3; ++i) p[i] = static_cast<BYTE>(random());
    for (int i = 0; i < 64 * 4; ++i) l[i] = static_cast<BYTE>(random());
    // Bytes 3 and 7 are the alpha of the first two pixels.
    l[3] = 0, l[7] = 255;  // both ends of alpha in every row
  }
  const Bitmap composite(FreeImage_Composite(layer.get(), FALSE, nullptr, picture.get()));
  ASSERT_TRUE(BlendLayer(picture.get(), layer.get(), 0, 0));
  EXPECT_TRUE(SamePixels(picture.get(), composite.get()));

  // The watermark once went through a paste into a transparent layer,
  // which scales every channel by 255/256; a watermark drawn now matches.
  const Bitmap small(FreeImage_Copy(layer.get(), 0, 0, 20, 10));
  const Bitmap blank(FreeImage_AllocateT(FIT_BITMAP, 64, 40, 32));
  ASSERT_TRUE(FreeImage_Paste(blank.get(), small.get(), 30, 25, 255));
  // The picture already holds the first blend; this reference must be made from it before the
  // second blend changes it again.
  const Bitmap pasted(FreeImage_Composite(blank.get(), FALSE, nullptr, picture.get()));
  // Cuts the 20 x 10 pixels back out after the paste has scaled them, 200 becoming 199, so both
  // routes blend the same values.
  const Bitmap copy(FreeImage_Copy(blank.get(), 30, 25, 50, 35));
  ASSERT_TRUE(BlendLayer(picture.get(), copy.get(), 30, 25));
  EXPECT_TRUE(SamePixels(picture.get(), pasted.get()));
  // 50 + 20 = 70 passes the width of 64, and the next call starts left of the picture; both are
  // refused.
  EXPECT_FALSE(BlendLayer(picture.get(), small.get(), 50, 0));
  EXPECT_FALSE(BlendLayer(picture.get(), small.get(), -1, 0));
}

}  // namespace
}  // namespace quillmark
