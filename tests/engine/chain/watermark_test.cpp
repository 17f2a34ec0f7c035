/*
 * Draws picture and text watermarks on plain pictures and checks them by single pixels or by the
 * box their colour fills. A test edits the settings, and for text loads the font, then calls
 * Marked, which prepares the picture mark if one is asked for and hands everything to
 * ApplyWatermark. BoundingBox turns the result into a position and size, where a default Box means
 * that nothing was drawn. Settings and font live in the fixture, so they carry over from one step
 * of a test to the next but not between tests.
 */
#include "engine/chain/watermark.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "support/pictures.h"
#include "support/temp_folder.h"

namespace quillmark {
namespace {

using test::PixelAt;
using test::SamePixels;
using test::SolidPicture;
using Pixel = std::array<int, 4>;

// The default values are what BoundingBox returns when no pixel matches, so comparing with Box{}
// asks whether nothing was drawn.
struct Box {
  int left = -1, top = -1, width = 0, height = 0;
  bool operator==(const Box&) const = default;
};

// GoogleTest prints a Box through this operator when a comparison fails; it has to stay in the
// namespace of Box to be found.
std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << "(" << box.left << ", " << box.top << ") " << box.width << " x " << box.height;
}

// The smallest box holding every pixel that `matches`.
Box BoundingBox(FIBITMAP* picture, const std::function<bool(const Pixel&)>& matches) {
  const int width = static_cast<int>(FreeImage_GetWidth(picture));
  const int height = static_cast<int>(FreeImage_GetHeight(picture));
  // The box starts inside out, so the first match sets all four sides. If right is still -1 at the
  // end, nothing matched.
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!matches(PixelAt(picture, x, y))) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  // Both ends are inclusive, hence the + 1: columns 10 to 19 are 10 wide.
  return {left, top, right - left + 1, bottom - top + 1};
}

// Leaves the alpha in p[3] out of the sum, since an opaque black pixel has 255 there.
bool NotBlack(const Pixel& p) { return p[0] + p[1] + p[2] > 0; }

class Watermark : public ::testing::Test {
 protected:
  Watermark() { ApplyDefaultSettings(settings, true, Edition{}, {}); }

  // The picture with the watermark of the settings, as a job prepared
  // for these settings draws it.
  Bitmap Marked(Bitmap picture, const TokenValues& values = {}) {
    // The size is read before the picture is moved into ApplyWatermark; afterwards the pointer is
    // empty.
    const int w = static_cast<int>(FreeImage_GetWidth(picture.get()));
    const int h = static_cast<int>(FreeImage_GetHeight(picture.get()));
    const bool image = settings.doWatermark == WatermarkKind::Image;
    // Prepared anew on every call, so edits to the settings between two calls take effect. The
    // mark is lent to ApplyWatermark as a raw pointer and has to live until that call returns.
    const Bitmap mark = image ? PreparePictureMark(settings, {}) : nullptr;
    // The null in the middle is the cache: whatever Marked returns was drawn from scratch, which
    // the cache test relies on.
    return ApplyWatermark(std::move(picture), w, h, settings, {font.get(), nullptr, mark.get()}, values);
  }
  std::string WritePicture(const char* name, const Bitmap& picture, FREE_IMAGE_FORMAT format) {
    const std::string path = folder / name;
    EXPECT_TRUE(test::SavePicture(picture.get(), format, path));
    return path;
  }
  // Sets one offset for both axes and leaves opacity, greyscale and boundary as they stand, so a
  // test that changed those has to set them back itself.
  void PictureWatermark(const std::string& path, Position position, int offset) {
    settings.doWatermark = WatermarkKind::Image;
    settings.image = path;
    settings.imagePosition = position;
    settings.imageXOffset = settings.imageYOffset = offset;
  }

  Settings settings;
  // Empty until a test loads it; the picture watermarks are drawn without one.
  std::shared_ptr<const Font> font;
  test::TempFolder folder;
};

TEST_F(Watermark, CachedWatermarksAreTheOnesDrawnAnew) {
  settings.font = "DejaVu Sans";
  font = LoadWatermarkFont(settings);
  settings.doWatermark = WatermarkKind::Text;
  settings.text = "Quillmark %n%";
  settings.textRotation = 30;
  // Declared outside the loop so that what one file leaves in it is there for the next.
  WatermarkCache cache;
  // The second file finds its text kept; the third has another number.
  for (const int counter : {1, 1, 2}) {
    SCOPED_TRACE(counter);
    TokenValues values;
    values.masks.counter = counter;
    const Bitmap cached =
        ApplyWatermark(SolidPicture(300, 200, 24, {20, 40, 60}), 300, 200, settings, {font.get(), &cache}, values);
    const Bitmap fresh = Marked(SolidPicture(300, 200, 24, {20, 40, 60}), values);
    EXPECT_TRUE(SamePixels(cached.get(), fresh.get()));
  }
}

TEST_F(Watermark, PictureWatermarkPositions) {
  const std::string block = WritePicture("block.bmp", SolidPicture(200, 40, 24, {255, 255, 255}), FIF_BMP);
  const std::string wide = WritePicture("wide.bmp", SolidPicture(1200, 100, 24, {255, 255, 255}), FIF_BMP);
  struct Case {
    const char* name;
    std::string path;
    Position position;
    int offset, frame;
    Box box;
  };
  using enum Position;
  // The marked picture is 1000 x 800. Bottom-right with offset 10 puts the 200 x 40 block at 1000
  // - 200 - 10 = 790 and 800 - 40 - 10 = 750, and a frame of 20 moves both in by 20 more. A
  // centred axis ignores the offset: (1000 - 200) / 2 = 400. The wide picture starts at 10 and
  // keeps 990 of its 1200 columns. An unknown position lands at (0, 0), its offset ignored.
  const Case cases[] = {
      {"bottom-right", block, BottomRight, 10, 0, {790, 750, 200, 40}},
      {"bottom-right inside the frame", block, BottomRight, 10, 20, {770, 730, 200, 40}},
      {"middle-center", block, MiddleCenter, 10, 0, {400, 380, 200, 40}},
      {"top-center inside the frame", block, TopCenter, 0, 20, {400, 20, 200, 40}},
      {"cut to the area", wide, TopLeft, 10, 0, {10, 10, 990, 100}},
      {"cut to nothing", block, TopLeft, 1000, 0, {}},
      {"negative offset is not drawn", block, TopLeft, -5, 0, {}},
      {"unknown position", block, static_cast<Position>(12), 10, 0, {0, 0, 200, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureWatermark(c.path, c.position, c.offset);
    // Marked does not draw the frame; its widths only shrink the area the mark is placed in, so
    // the box found is that of the mark alone.
    settings.doFrame = c.frame ? FrameKind::Solid : FrameKind::None;
    settings.imageBoundary = c.frame ? Boundary::Frame : Boundary::Image;
    settings.solidLeft = settings.solidRight = settings.solidTop = settings.solidBottom = c.frame;
    const Bitmap marked = Marked(SolidPicture(1000, 800, 24, {0, 0, 0}));
    EXPECT_EQ(BoundingBox(marked.get(), NotBlack), c.box);
  }
}

TEST_F(Watermark, PictureWatermarkOpacityGreyAndAlpha) {
  PictureWatermark(WritePicture("red.bmp", SolidPicture(20, 10, 24, {255, 0, 0}), FIF_BMP), Position::TopLeft, 0);
  settings.imageOpacity = 128;
  // Red at 128 of 255 over black leaves about 128 in the red channel.
  EXPECT_NEAR(PixelAt(Marked(SolidPicture(40, 40, 24, {0, 0, 0})).get(), 5, 5)[0], 128, 2);

  settings.imageOpacity = 255, settings.imageGreyscale = 1;
  const Pixel grey = PixelAt(Marked(SolidPicture(40, 40, 24, {0, 0, 0})).get(), 5, 5);
  EXPECT_NEAR(grey[0], 76, 3);  // (77 x 255) >> 8, through FreeImage's composite rounding
  EXPECT_EQ(grey[1], grey[0]);
  EXPECT_EQ(grey[2], grey[0]);

  // Half of this PNG is transparent, and stays so.
  Bitmap halves = SolidPicture(20, 10, 32, {0, 255, 0}, 255);
  // FreeImage counts scan lines from the bottom, which makes no difference here because every row
  // gets the same change: columns 10 to 19 become transparent.
  for (int y = 0; y < 10; ++y) {
    BYTE* line = FreeImage_GetScanLine(halves.get(), y);
    for (int x = 10; x < 20; ++x) line[4 * x + FI_RGBA_ALPHA] = 0;
  }
  PictureWatermark(WritePicture("halves.png", halves, FIF_PNG), Position::TopLeft, 0);
  // Still on from the grey check above.
  settings.imageGreyscale = 0;
  const Bitmap marked = Marked(SolidPicture(40, 40, 24, {0, 0, 0}));
  EXPECT_EQ(BoundingBox(marked.get(), NotBlack), (Box{0, 0, 10, 10}));

  // A 32-bit PNG whose alpha is 0 everywhere is wholly transparent...
  PictureWatermark(WritePicture("clear.png", SolidPicture(20, 10, 32, {0, 0, 255}, 0), FIF_PNG),
                   Position::TopLeft, 0);
  EXPECT_EQ(BoundingBox(Marked(SolidPicture(40, 40, 24, {0, 0, 0})).get(), NotBlack), Box{});
  // ...while a 32-bit BMP whose alpha bytes are all zero has no alpha at all.
  PictureWatermark(WritePicture("zero-alpha.bmp", SolidPicture(20, 10, 32, {0, 0, 255}, 0), FIF_BMP), Position::TopLeft, 0);
  EXPECT_EQ(BoundingBox(Marked(SolidPicture(40, 40, 24, {0, 0, 0})).get(), NotBlack),
            (Box{0, 0, 20, 10}));

}

TEST_F(Watermark, PicturesThatCannotBeReadAreNotPrepared) {
  PictureWatermark(folder / "missing.png", Position::TopLeft, 0);
  EXPECT_EQ(PreparePictureMark(settings, {}), nullptr);
  // Without its picture the watermark cannot be drawn: the file fails.
  EXPECT_EQ(Marked(SolidPicture(40, 40, 8, {0, 0, 0})), nullptr);

  const std::string fifo = folder / "fifo.png";
  // Has to succeed for the next check to mean anything, as a path that does not exist gives null
  // too. Opening a FIFO for reading normally blocks until a writer comes, so a plain open would
  // hang the test instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  settings.image = fifo;
  EXPECT_EQ(PreparePictureMark(settings, {}), nullptr);  // at once, without waiting for a writer

  settings.image = WritePicture("large.png", SolidPicture(300, 200, 24, {255, 255, 255}), FIF_PNG);
  // Shows that the file itself can be prepared, so the null that follows comes from the limit.
  EXPECT_NE(PreparePictureMark(settings, {}), nullptr);
  // The limit is 239,999, one less than 300 x 200 at 4 bytes a pixel. The 24-bit pixels alone
  // would be 180,000 bytes and fit, so the picture is counted at 32 bits.
  EXPECT_EQ(PreparePictureMark(settings, {300 * 200 * 4 - 1}), nullptr);  // beyond the limit of input pictures
  settings.image = WritePicture("large.bmp", SolidPicture(300, 200, 24, {255, 255, 255}), FIF_BMP);
  EXPECT_EQ(PreparePictureMark(settings, {300 * 200 * 4 - 1}), nullptr);
}

TEST_F(Watermark, WatermarkFontsMustExist) {
  // Null means the face was not found. Falling back to some other face would make the missing
  // names below count as loaded.
  const auto load = [&](const char* face) {
    settings.font = face;
    return LoadWatermarkFont(settings) != nullptr;
  };
  EXPECT_TRUE(load("Arial"));  // an alias of an installed face
  EXPECT_TRUE(load("DejaVu Sans"));
  EXPECT_FALSE(load("No Such Font Anywhere"));
  EXPECT_FALSE(load(""));
}

TEST_F(Watermark, TextBlockSizeAndLines) {
  settings.font = "DejaVu Sans";
  font = LoadWatermarkFont(settings);
  // MeasureText below dereferences the font, so the test cannot go on without it.
  ASSERT_NE(font, nullptr);
  settings.doWatermark = WatermarkKind::Text;
  // An opaque red background makes the extent of the whole block measurable: the box of red pixels
  // is the block, padding included.
  settings.backColor = "FF0000", settings.backOpacity = 255;
  settings.fontColor = "FFFFFF";
  settings.textPadding = 4, settings.textPosition = Position::TopLeft;
  settings.textXOffset = settings.textYOffset = 0;
  const auto red = [](const Pixel& p) { return p[0] > 200 && p[1] < 60; };
  const auto white = [](const Pixel& p) { return p[0] > 200 && p[1] > 200; };

  for (const int antialiased : {0, 1}) {
    SCOPED_TRACE(antialiased);
    settings.textAntialiasing = static_cast<int8_t>(antialiased);
    // The text has to be measured in the mode it is drawn in, or the two sizes need not agree.
    const TextMode mode = antialiased ? TextMode::Vector : TextMode::Raster;
    const TextExtent one = MeasureText(*font, "Hello", mode);
    settings.text = "Hello";
    const Box single = BoundingBox(Marked(SolidPicture(300, 200, 24, {0, 0, 0})).get(), red);
    // The padding of 4 on both sides adds 8 to the measured text.
    EXPECT_NEAR(single.width, one.width + 8, 1);
    EXPECT_NEAR(single.height, one.height + 8, 1);

    settings.text = "Hello%Eol%Hello";
    settings.fontLeading = 3;
    const Box two = BoundingBox(Marked(SolidPicture(300, 200, 24, {0, 0, 0})).get(), red);
    // Two lines, the leading of 3 between them and 8 of padding. The width stays that of one line
    // because both lines hold the same word.
    EXPECT_NEAR(two.height, 2 * one.height + 3 + 8, 2);
    EXPECT_EQ(two.width, single.width);

    settings.text = "Hi%eol%Hello", settings.textAlignment = TextAlignment::Right;
    const Bitmap right = Marked(SolidPicture(300, 200, 24, {0, 0, 0}));
    const Box firstLine = BoundingBox(right.get(), [&](const Pixel& p) { return white(p); });
    EXPECT_GT(firstLine.left, 4);
    settings.textAlignment = TextAlignment::Left, settings.fontLeading = 0;

    settings.text = "Hello", settings.textRotation = 90;
    const Box turned = BoundingBox(Marked(SolidPicture(300, 200, 24, {0, 0, 0})).get(), red);
    // A quarter turn swaps the sides exactly, with no tolerance.
    EXPECT_EQ(turned.width, single.height);
    EXPECT_EQ(turned.height, single.width);
    // Without this the second pass would measure its first block turned.
    settings.textRotation = 0;
  }

  // Without a font, or with a text too long, the watermark cannot be
  // drawn: nothing comes back, and the file fails.
  EXPECT_EQ(ApplyWatermark(SolidPicture(50, 50, 24, {0, 0, 0}), 50, 50, settings, {}, TokenValues{}), nullptr);
  // One character over the limit. The font is loaded by now, so only the length can be the reason
  // for the null.
  settings.text = std::string(kMaxWatermarkText + 1, 'x');
  EXPECT_EQ(Marked(SolidPicture(50, 50, 24, {0, 0, 0})), nullptr);
  settings.text = "";  // an empty text still has its background
  EXPECT_NE(BoundingBox(Marked(SolidPicture(50, 50, 24, {0, 0, 0})).get(), NotBlack), Box{});
}

TEST_F(Watermark, TextWatermarkOpacities) {
  settings.font = "DejaVu Sans";
  font = LoadWatermarkFont(settings);
  settings.doWatermark = WatermarkKind::Text, settings.text = "Hello";
  settings.textPosition = Position::TopLeft;
  settings.backColor = "FFFFFF", settings.backOpacity = 128;
  settings.textXOffset = settings.textYOffset = 0;
  for (const int antialiased : {0, 1}) {
    settings.textAntialiasing = static_cast<int8_t>(antialiased);
    const Bitmap marked = Marked(SolidPicture(200, 100, 24, {0, 0, 0}));
    // The corner pixel shows the background: white at 128 of 255 over black is about 128, and both
    // text modes have to blend it alike.
    EXPECT_NEAR(PixelAt(marked.get(), 0, 0)[0], 128, 2) << antialiased;
  }
}

}  // namespace
}  // namespace quillmark
