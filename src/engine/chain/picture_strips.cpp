#include "engine/chain/picture_strips.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/parallel.h"

namespace quillmark {
namespace {

// Fewer lines a strip would cost more in starting FreeImage's passes than
// the threads gain.
constexpr int64_t kLeastLines = 64;

// A strip: lines [begin, end) of the picture, counted from its top or left.
struct Strip {
  int begin = 0;
  int end = 0;
};

// `length` lines cut into strips, two a thread so that a slow one leaves
// the others work.
std::vector<Strip> Cut(int length, unsigned threads) {
  const int64_t count = std::clamp<int64_t>(length / kLeastLines, 1, int64_t{2} * threads);
  std::vector<Strip> strips;
  for (int64_t i = 0; i < count; ++i) {
    strips.push_back({static_cast<int>(length * i / count), static_cast<int>(length * (i + 1) / count)});
  }
  return strips;
}

// A picture of `width` x `height` with the depth, masks, palette and
// transparency of `part`, and the metadata and resolution of `source`.
Bitmap ShapedLike(FIBITMAP* part, FIBITMAP* source, int width, int height) {
  Bitmap picture = AllocatePicture(width, height, static_cast<int>(FreeImage_GetBPP(part)),
                                   FreeImage_GetRedMask(part), FreeImage_GetGreenMask(part),
                                   FreeImage_GetBlueMask(part));
  if (!picture) return picture;
  if (const unsigned colours = FreeImage_GetColorsUsed(part); colours > 0) {
    std::memcpy(FreeImage_GetPalette(picture.get()), FreeImage_GetPalette(part), colours * sizeof(RGBQUAD));
  }
  if (FreeImage_GetTransparencyCount(part) > 0) {
    FreeImage_SetTransparencyTable(picture.get(), FreeImage_GetTransparencyTable(part),
                                   static_cast<int>(FreeImage_GetTransparencyCount(part)));
  }
  FreeImage_SetTransparent(picture.get(), FreeImage_IsTransparent(part));
  FreeImage_CloneMetadata(picture.get(), source);
  return picture;
}

// Makes the part of each strip and pastes it where `place` says, the first
// on the calling thread (it shapes the picture), the others side by side
// as they are made. Null when a part or the picture cannot be made.
using MakePart = std::function<Bitmap(const Strip&)>;
using PlacePart = std::function<std::pair<int, int>(const Strip&)>;  // left, top

Bitmap Assemble(FIBITMAP* source, int width, int height, const std::vector<Strip>& strips, unsigned threads,
                const MakePart& make, const PlacePart& place) {
  const Bitmap first = make(strips.front());
  if (!first) return nullptr;
  Bitmap picture = ShapedLike(first.get(), source, width, height);
  if (!picture) return nullptr;
  std::atomic<bool> failed = false;
  const auto paste = [&](const Strip& strip, FIBITMAP* part) {
    const auto [left, top] = place(strip);
    if (!FreeImage_Paste(picture.get(), part, left, top, 256)) failed = true;
  };
  paste(strips.front(), first.get());
  ParallelFor(strips.size() - 1, threads, [&](size_t i) {
    if (failed) return;
    const Bitmap part = make(strips[i + 1]);
    if (part) paste(strips[i + 1], part.get());
    else failed = true;
  });
  return failed ? nullptr : std::move(picture);
}

int Width(FIBITMAP* picture) { return static_cast<int>(FreeImage_GetWidth(picture)); }
int Height(FIBITMAP* picture) { return static_cast<int>(FreeImage_GetHeight(picture)); }

// A view of the strip's rows: the picture's own pixels.
Bitmap RowsOf(FIBITMAP* picture, const Strip& strip) {
  return Bitmap(FreeImage_CreateView(picture, 0, static_cast<unsigned>(strip.begin),
                                     static_cast<unsigned>(Width(picture)), static_cast<unsigned>(strip.end)));
}

// Whether a step left the strip in the picture's own pixels (FreeImage's
// rows go bottom up: a view starts at its bottom row).
bool LeftInPlace(FIBITMAP* picture, const Strip& strip, FIBITMAP* done) {
  return FreeImage_GetBits(done) == FreeImage_GetScanLine(picture, Height(picture) - strip.end) &&
         FreeImage_GetPitch(done) == FreeImage_GetPitch(picture) && FreeImage_GetBPP(done) == FreeImage_GetBPP(picture);
}

// Each strip of rows brought to `width`.
Bitmap Across(FIBITMAP* picture, int width, FREE_IMAGE_FILTER filter, unsigned threads) {
  const int oldWidth = Width(picture), height = Height(picture);
  return Assemble(
      picture, width, height, Cut(height, threads), threads,
      [&](const Strip& s) {
        return Bitmap(FreeImage_RescaleRect(picture, width, s.end - s.begin, 0, s.begin, oldWidth, s.end, filter,
                                            FI_RESCALE_OMIT_METADATA));
      },
      [](const Strip& s) { return std::pair{0, s.begin}; });
}

// Each strip of columns brought to `height`.
Bitmap Down(FIBITMAP* picture, int height, FREE_IMAGE_FILTER filter, unsigned threads) {
  const int width = Width(picture), oldHeight = Height(picture);
  return Assemble(
      picture, width, height, Cut(width, threads), threads,
      [&](const Strip& s) {
        return Bitmap(FreeImage_RescaleRect(picture, s.end - s.begin, height, s.begin, 0, s.end, oldHeight, filter,
                                            FI_RESCALE_OMIT_METADATA));
      },
      [](const Strip& s) { return std::pair{s.begin, 0}; });
}

}  // namespace

bool WorthStrips(FIBITMAP* picture, unsigned threads) {
  constexpr uint64_t kMegapixel = 1'000'000;
  return picture && threads > 1 && FreeImage_GetImageType(picture) == FIT_BITMAP &&
         FreeImage_GetBPP(picture) >= 8 &&
         uint64_t{FreeImage_GetWidth(picture)} * FreeImage_GetHeight(picture) >= kMegapixel;
}

Bitmap RescaleOnStrips(FIBITMAP* picture, int width, int height, FREE_IMAGE_FILTER filter, unsigned threads) {
  const int oldWidth = Width(picture), oldHeight = Height(picture);
  if (width == oldWidth && height == oldHeight) return Bitmap(FreeImage_Rescale(picture, width, height, filter));
  // FreeImage's own order: the pass that shrinks first, so that the
  // picture between the passes is the smaller one.
  if (width <= oldWidth) {
    Bitmap across = width == oldWidth ? nullptr : Across(picture, width, filter, threads);
    if (width != oldWidth && !across) return nullptr;
    FIBITMAP* between = across ? across.get() : picture;
    return height == oldHeight ? std::move(across) : Down(between, height, filter, threads);
  }
  Bitmap down = height == oldHeight ? nullptr : Down(picture, height, filter, threads);
  if (height != oldHeight && !down) return nullptr;
  return Across(down ? down.get() : picture, width, filter, threads);
}

Bitmap RescaleRowsOnStrips(FIBITMAP* band, int width, FREE_IMAGE_FILTER filter, unsigned threads) {
  return Across(band, width, filter, threads);
}

Bitmap TurnOnStrips(FIBITMAP* picture, int angle, const RGBQUAD* background, unsigned threads) {
  const int width = Width(picture), height = Height(picture);
  const bool half = angle == 180;
  // A strip of source rows becomes a strip of columns, from the left for
  // a turn to the left, from the right for one to the right.
  return Assemble(
      picture, half ? width : height, half ? height : width, Cut(height, threads), threads,
      [&](const Strip& s) {
        const Bitmap view = RowsOf(picture, s);
        return view ? Bitmap(FreeImage_Rotate(view.get(), angle, background)) : nullptr;
      },
      [&](const Strip& s) {
        if (angle == 90) return std::pair{s.begin, 0};
        if (angle == 270) return std::pair{height - s.end, 0};
        return std::pair{0, height - s.end};
      });
}

Bitmap ApplyOnRowStrips(Bitmap picture, unsigned threads, const RowStep& step) {
  FIBITMAP* whole = picture.get();
  const auto onStrip = [&](const Strip& s) -> Bitmap {
    Bitmap strip = RowsOf(whole, s);
    return strip ? step(std::move(strip), s.begin) : nullptr;
  };
  const std::vector<Strip> strips = Cut(Height(whole), threads);
  // The first strip tells whether the step works in place: then the
  // others are left in the picture as the step leaves them.
  Bitmap first = onStrip(strips.front());
  if (!first) return nullptr;
  if (LeftInPlace(whole, strips.front(), first.get())) {
    std::atomic<bool> failed = false;
    ParallelFor(strips.size() - 1, threads, [&](size_t i) {
      const Bitmap done = onStrip(strips[i + 1]);
      if (!done || !LeftInPlace(whole, strips[i + 1], done.get())) failed = true;
    });
    return failed ? nullptr : std::move(picture);
  }
  return Assemble(
      whole, Width(first.get()), Height(whole), strips, threads,
      [&](const Strip& s) { return &s == &strips.front() ? std::move(first) : onStrip(s); },
      [](const Strip& s) { return std::pair{0, s.begin}; });
}

}  // namespace quillmark
