/*
 * Draws solid frames on one-coloured pictures and reads single pixels back to see which band,
 * blend and depth came out. Each test starts from the default settings of the fixture, edits them
 * and hands them to ApplyFrame with a picture and its size. Within a test the edits pile up, so a
 * later block runs with what the earlier ones left. The last two tests take their sizes from
 * kLargestSurfaceSide, to get pictures longer than one drawing surface.
 */
#include "engine/chain/frame.h"

#include <gtest/gtest.h>

#include "platform/drawing.h"
#include "support/pictures.h"

namespace quillmark {
namespace {

using test::PixelAt;
using test::SolidPicture;
using Pixel = std::array<int, 4>;

class Frame : public ::testing::Test {
 protected:
  Frame() { ApplyDefaultSettings(settings, true, Edition{}, {}); }
  Settings settings;
};

TEST_F(Frame, FrameBandsMeetOnTheDiagonals) {
  settings.doFrame = FrameKind::Solid;
  settings.solidLeft = settings.solidRight = settings.solidTop = settings.solidBottom = 20;
  settings.solidTopColor = "FF0000", settings.solidLeftColor = "0000FF";
  settings.solidRightColor = "00FF00", settings.solidBottomColor = "FFFF00";
  const Bitmap framed = ApplyFrame(SolidPicture(400, 300, 8, {90, 90, 90}), 400, 300, settings);
  ASSERT_EQ(FreeImage_GetBPP(framed.get()), 24u);
  const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255}, yellow{255, 255, 0, 255};
  // A corner pixel goes to the band whose outer edge is nearer: (5, 2) is 2 from the top and 5
  // from the left, so it is red, and (2, 5) is blue. On the right, x = 395 is 4 from the last
  // column and still red at y = 2.
  EXPECT_EQ(PixelAt(framed.get(), 5, 2), red);
  EXPECT_EQ(PixelAt(framed.get(), 2, 5), blue);
  EXPECT_EQ(PixelAt(framed.get(), 395, 2), red);
  EXPECT_EQ(PixelAt(framed.get(), 397, 10), green);
  EXPECT_EQ(PixelAt(framed.get(), 200, 290), yellow);
  EXPECT_EQ(PixelAt(framed.get(), 200, 150)[0], 90);
  // Bands 20 wide cover 0 to 19, so this is the first pixel inside the frame.
  EXPECT_EQ(PixelAt(framed.get(), 20, 20)[0], 90);
}

TEST_F(Frame, FrameOpacityAndDegenerateFrames) {
  settings.doFrame = FrameKind::Solid;
  settings.solidTop = 10, settings.solidTopColor = "FFFFFF", settings.solidOpacity = 128;
  const Bitmap blended = ApplyFrame(SolidPicture(50, 40, 24, {0, 0, 0}), 50, 40, settings);
  EXPECT_NEAR(PixelAt(blended.get(), 25, 2)[0], 128, 2);

  settings.solidTop = 0;  // no widths: only the conversion to 24 bits
  const Bitmap plain = ApplyFrame(SolidPicture(50, 40, 8, {7, 7, 7}), 50, 40, settings);
  EXPECT_EQ(FreeImage_GetBPP(plain.get()), 24u);
  EXPECT_EQ(PixelAt(plain.get(), 0, 0)[0], 7);

  settings.doFrame = static_cast<FrameKind>(2), settings.solidTop = 10;  // a kind of no name: converted, not framed
  const Bitmap other = ApplyFrame(SolidPicture(50, 40, 4, {0, 0, 0}), 50, 40, settings);
  EXPECT_EQ(FreeImage_GetBPP(other.get()), 24u);
  EXPECT_EQ(PixelAt(other.get(), 25, 2)[0], 0);

  // The sides ask for 40 + 40 = 80 of 50 columns; only that a picture comes back is checked.
  settings.doFrame = FrameKind::Solid, settings.solidLeft = settings.solidRight = 40;  // wider than the picture
  EXPECT_NE(ApplyFrame(SolidPicture(50, 40, 24, {0, 0, 0}), 50, 40, settings), nullptr);
}

TEST_F(Frame, PicturesWiderThanASurfaceAreFramedTileByTile) {
  settings.doFrame = FrameKind::Solid;
  settings.solidTop = 2, settings.solidTopColor = "FF0000";
  settings.solidRight = 3, settings.solidRightColor = "00FF00";
  const int width = kLargestSurfaceSide + 7000;
  const Bitmap framed = ApplyFrame(SolidPicture(width, 8, 24, {0, 0, 0}), width, 8, settings);
  ASSERT_NE(framed, nullptr);
  // The right band is the last 3 columns, so width - 5 lies just outside it and shows the top
  // band.
  EXPECT_EQ(PixelAt(framed.get(), width - 5, 0), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(PixelAt(framed.get(), width - 1, 6), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(PixelAt(framed.get(), width / 2, 5)[0], 0);
}

// A drawing surface cannot blend a layer as tall or as wide as it may be:
// frames on pictures taller or wider than that are drawn the same from end
// to end.
TEST_F(Frame, HalfOpaqueFramesCoverTallAndWidePictures) {
  settings.doFrame = FrameKind::Solid;
  settings.solidLeft = 20, settings.solidTop = 18, settings.solidRight = 11, settings.solidBottom = 11;
  settings.solidOpacity = 35;
  const int side = kLargestSurfaceSide + 7233;
  const Bitmap tall = ApplyFrame(SolidPicture(300, side, 24, {120, 120, 120}), 300, side, settings);
  const Bitmap wide = ApplyFrame(SolidPicture(side, 300, 24, {120, 120, 120}), side, 300, settings);
  ASSERT_NE(tall, nullptr);
  ASSERT_NE(wide, nullptr);
  const int framed = PixelAt(tall.get(), 5, side - 100)[0];
  // Without this the loop would prove nothing: if no frame were drawn, every sample would be 120
  // and all would agree.
  EXPECT_NE(framed, 120);
  for (const int along : {100, 5000, 20000, 32780, side - 100}) {
    EXPECT_EQ(PixelAt(tall.get(), 5, along)[0], framed) << along;
    EXPECT_EQ(PixelAt(wide.get(), along, 5)[0], framed) << along;
  }
}

}  // namespace
}  // namespace quillmark
