#include "engine/chain/band_dither.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/scratch_file.h"

namespace quillmark {
namespace {

constexpr int kWhite = 255, kBlack = 0;

// The side of each ordered dither's matrix: the rows after which it repeats.
struct OrderedMatrix {
  FREE_IMAGE_DITHER algorithm;
  int side;
};

constexpr OrderedMatrix kOrdered[] = {
    {FID_BAYER4x4, 4}, {FID_BAYER8x8, 8}, {FID_BAYER16x16, 16},
    {FID_CLUSTER6x6, 6}, {FID_CLUSTER8x8, 8}, {FID_CLUSTER16x16, 16},
};

int SideOf(FREE_IMAGE_DITHER algorithm) {
  const auto found = std::ranges::find(kOrdered, algorithm, &OrderedMatrix::algorithm);
  return found == std::end(kOrdered) ? 1 : found->side;
}

int Width(FIBITMAP* picture) { return static_cast<int>(FreeImage_GetWidth(picture)); }
int Height(FIBITMAP* picture) { return static_cast<int>(FreeImage_GetHeight(picture)); }

// FreeImage's 1-bit picture of a diffused grey one, with the band's
// resolution and metadata.
Bitmap ToBits(FIBITMAP* dithered, FIBITMAP* band) {
  Bitmap bits(FreeImage_Threshold(dithered, 128));
  if (bits) FreeImage_CloneMetadata(bits.get(), band);
  return bits;
}

// An ordered dither takes a row's place in the picture from its scanline,
// counted from the picture's bottom: a band dithered by itself is raised
// by the rows that bring its bottom to the same place in the matrix.
Bitmap DitherOrdered(FIBITMAP* grey, FREE_IMAGE_DITHER algorithm, int64_t below) {
  const int side = SideOf(algorithm);
  const auto raise = static_cast<int>(below % side);
  if (raise == 0) return Bitmap(FreeImage_Dither(grey, algorithm));
  const int width = Width(grey), rows = Height(grey);
  const Bitmap raised = AllocatePicture(width, rows + raise, 8);
  if (!raised) return nullptr;
  for (int j = 0; j < rows; ++j) {
    std::memcpy(FreeImage_GetScanLine(raised.get(), raise + j), FreeImage_GetScanLine(grey, j),
                static_cast<size_t>(width));
  }
  const Bitmap dithered(FreeImage_Dither(raised.get(), algorithm));
  return dithered ? Bitmap(FreeImage_Copy(dithered.get(), 0, 0, width, rows)) : nullptr;
}

// The thresholds of the edge pixels. FreeImage's source draws them from
// C's rand on a signed int; its overflow lets the compiler fold each loop's
// draws into one fixed threshold, as Debian's build does. Which of the two
// the library in use does is found by dithering a probe both ways.
struct EdgeThresholds {
  bool drawn = true;  // from the generator; else fixed
  int left = 0, right = 0, bottom = 0;
};

constexpr EdgeThresholds kDrawn{true};
constexpr EdgeThresholds kFolded{false, 66, 15, 66};

class Thresholds {
 public:
  // The generator after `skipped` draws, or the fixed threshold.
  Thresholds(bool drawn, int64_t skipped, int fixed) : drawn_(drawn), fixed_(fixed) {
    for (int64_t i = 0; drawn && i < skipped; ++i) Next();
  }
  int Next() {
    if (!drawn_) return fixed_;
    seed_ = seed_ * 1103515245u + 12345u;
    return kWhite / 2 + (static_cast<int32_t>(seed_) >> 12) % 129 - 64;
  }

 private:
  bool drawn_;
  int fixed_;
  uint32_t seed_ = 0;
};

int InitialError(int value, int made) { return value - (made ? kWhite : kBlack) + (kWhite / 2 - value) / 2; }

// Floyd and Steinberg's diffusion, a row at a time from the bottom: the
// edge columns each carry their error down their column with thresholds
// of their own, the bottom row along itself, and every other pixel takes
// the errors of the row below and of its left neighbour.
class Diffusion {
 public:
  Diffusion(int width, int64_t height, const EdgeThresholds& edges)
      : width_(width), left_(edges.drawn, 0, edges.left), right_(edges.drawn, height, edges.right),
        bottom_(edges.drawn, 2 * height, edges.bottom),
        below_(static_cast<size_t>(width)), current_(static_cast<size_t>(width)) {}

  void Row(const BYTE* in, BYTE* out) {
    out[0] = Edge(in[0], left_, leftError_);
    out[width_ - 1] = Edge(in[width_ - 1], right_, rightError_);
    if (y_++ == 0) {
      int error = 0;
      for (int x = 0; x < width_; ++x) {
        out[x] = Edge(in[x], bottom_, error);
        below_[x] = InitialError(in[x], out[x]);
      }
      return;
    }
    current_[0] = InitialError(in[0], out[0]);
    for (int x = 1; x < width_ - 1; ++x) {
      const int error = (below_[x - 1] + 5 * below_[x] + 3 * below_[x + 1] + 7 * current_[x - 1]) / 16;
      const int pixel = in[x] + error;
      out[x] = static_cast<BYTE>(pixel > kWhite / 2 ? kWhite : kBlack);
      current_[x] = pixel - out[x];
    }
    current_[0] = InitialError(in[0], out[0]);
    current_[width_ - 1] = InitialError(in[width_ - 1], out[width_ - 1]);
    std::swap(below_, current_);
  }

 private:
  static BYTE Edge(int value, Thresholds& thresholds, int& error) {
    const int threshold = thresholds.Next();
    const int pixel = value + error;
    const int made = pixel > threshold ? kWhite : kBlack;
    error = pixel - made;
    return static_cast<BYTE>(made);
  }

  int width_;
  Thresholds left_, right_, bottom_;
  int leftError_ = 0, rightError_ = 0;
  std::vector<int> below_, current_;
  int64_t y_ = 0;
};

// The grey picture diffused a row at a time, bottom first.
Bitmap Diffused(FIBITMAP* grey, Diffusion& diffusion) {
  Bitmap diffused = AllocatePicture(Width(grey), Height(grey), 8);
  if (!diffused) return nullptr;
  for (int j = 0; j < Height(grey); ++j) {
    diffusion.Row(FreeImage_GetScanLine(grey, j), FreeImage_GetScanLine(diffused.get(), j));
  }
  return diffused;
}

// The thresholds with which a probe diffuses as FreeImage diffuses it;
// none when neither does.
const EdgeThresholds* LibraryThresholds() {
  static const EdgeThresholds* const found = []() -> const EdgeThresholds* {
    constexpr int kWidth = 29, kHeight = 17;
    const Bitmap probe = AllocatePicture(kWidth, kHeight, 8);
    if (!probe) return nullptr;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) FreeImage_GetScanLine(probe.get(), y)[x] = static_cast<BYTE>((x * 37 + y * 91) % 251);
    }
    const Bitmap expected(FreeImage_Dither(probe.get(), FID_FS));
    for (const EdgeThresholds* edges : {&kDrawn, &kFolded}) {
      Diffusion diffusion(kWidth, kHeight, *edges);
      const Bitmap diffused = Diffused(probe.get(), diffusion);
      const Bitmap bits(diffused ? FreeImage_Threshold(diffused.get(), 128) : nullptr);
      if (!expected || !bits) return nullptr;
      bool same = true;
      for (int y = 0; y < kHeight; ++y) {
        same = same && std::memcmp(FreeImage_GetScanLine(bits.get(), y), FreeImage_GetScanLine(expected.get(), y),
                                   (kWidth + 7) / 8) == 0;
      }
      if (same) return edges;
    }
    return nullptr;
  }();
  return found;
}

// 1-bit rows put aside bottom first and given back top first.
class Reversal {
 public:
  bool Open(const std::string& folder) { return file_.Open(folder); }

  bool Keep(FIBITMAP* bits, int64_t top) {
    if (!shape_) {
      pitch_ = FreeImage_GetPitch(bits);
      width_ = Width(bits);
      shape_ = AllocatePicture(1, 1, 1);
      if (!shape_) return false;
      std::memcpy(FreeImage_GetPalette(shape_.get()), FreeImage_GetPalette(bits), 2 * sizeof(RGBQUAD));
      FreeImage_CloneMetadata(shape_.get(), bits);
    }
    const int rows = Height(bits);
    for (int j = 0; j < rows; ++j) {
      const int64_t row = top + rows - 1 - j;
      if (!file_.Write(static_cast<uint64_t>(row) * pitch_, FreeImage_GetScanLine(bits, j), pitch_)) return false;
    }
    return true;
  }

  bool GiveBack(int64_t height, const BandOut& out) const {
    constexpr uint64_t kBandBytes = uint64_t{4} << 20;
    const int64_t step = std::max<int64_t>(1, static_cast<int64_t>(kBandBytes / std::max<unsigned>(pitch_, 1)));
    for (int64_t top = 0; top < height; top += step) {
      const int rows = static_cast<int>(std::min(step, height - top));
      Bitmap band = AllocatePicture(width_, rows, 1);
      if (!band) return false;
      std::memcpy(FreeImage_GetPalette(band.get()), FreeImage_GetPalette(shape_.get()), 2 * sizeof(RGBQUAD));
      FreeImage_CloneMetadata(band.get(), shape_.get());
      for (int j = 0; j < rows; ++j) {
        const uint64_t row = static_cast<uint64_t>(top + rows - 1 - j);
        if (!file_.Read(row * pitch_, FreeImage_GetScanLine(band.get(), j), pitch_)) return false;
      }
      if (!out({std::move(band), top})) return false;
    }
    return true;
  }

 private:
  ScratchFile file_;
  Bitmap shape_;
  unsigned pitch_ = 0;
  int width_ = 0;
};

class DitherStage final : public BandStage {
 public:
  DitherStage(FREE_IMAGE_DITHER algorithm, PictureSize size, BandOrder order)
      : algorithm_(algorithm), size_(size), order_(order),
        diffusion_(static_cast<int>(size.width), size.height, LibraryThresholds() ? *LibraryThresholds() : kDrawn) {}

  bool OpenScratch(const std::string& folder) { return reversal_.Open(folder); }

  bool Take(Band band, const BandOut& out) override {
    if (!band.bitmap) return false;
    const Bitmap grey = DitherInput(band.bitmap.get());
    if (!grey) return false;
    const int64_t below = size_.height - band.top - Height(grey.get());
    if (algorithm_ != FID_FS) {
      Bitmap bits = DitherOrdered(grey.get(), algorithm_, below);
      if (!bits) return false;
      FreeImage_CloneMetadata(bits.get(), band.bitmap.get());
      return out({std::move(bits), band.top});
    }
    const Bitmap diffused = Diffused(grey.get(), diffusion_);
    Bitmap bits = diffused ? ToBits(diffused.get(), band.bitmap.get()) : nullptr;
    if (!bits) return false;
    if (order_ == BandOrder::TopFirst) return reversal_.Keep(bits.get(), band.top);
    return out({std::move(bits), band.top});
  }

  bool Finish(const BandOut& out) override {
    return algorithm_ != FID_FS || order_ == BandOrder::BottomFirst || reversal_.GiveBack(size_.height, out);
  }

 private:
  FREE_IMAGE_DITHER algorithm_;
  PictureSize size_;
  BandOrder order_;
  Diffusion diffusion_;
  Reversal reversal_;
};

}  // namespace

bool DitherTakesBottomFirst(FREE_IMAGE_DITHER algorithm) { return algorithm == FID_FS; }

bool DitherStreams(FREE_IMAGE_DITHER algorithm) { return algorithm != FID_FS || LibraryThresholds() != nullptr; }

Bitmap DitherInput(FIBITMAP* band) {
  const unsigned bpp = FreeImage_GetBPP(band);
  Bitmap colour;
  if (bpp < 4 || bpp > 32) {
    colour.reset(FreeImage_ConvertTo24Bits(band));
    if (!colour) return nullptr;
  }
  FIBITMAP* picture = colour ? colour.get() : band;
  if (FreeImage_GetBPP(picture) == 8 && FreeImage_GetColorType(picture) == FIC_MINISBLACK) {
    return colour ? std::move(colour) : Bitmap(FreeImage_Clone(band));
  }
  return Bitmap(FreeImage_ConvertToGreyscale(picture));
}

std::unique_ptr<BandStage> MakeDitherStage(FREE_IMAGE_DITHER algorithm, PictureSize size, BandOrder order,
                                           const std::string& scratchFolder) {
  auto stage = std::make_unique<DitherStage>(algorithm, size, order);
  const bool reverses = DitherTakesBottomFirst(algorithm) && order == BandOrder::TopFirst;
  if (reverses && !stage->OpenScratch(scratchFolder)) return nullptr;
  return stage;
}

}  // namespace quillmark
