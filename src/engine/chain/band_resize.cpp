/*
 * Makes the resized rows from two passes: one across, handed to RescaleRowsOnStrips, and one down,
 * summed here over a window of sampled rows. The weights of the pass down and the reach of its
 * output rows are worked out at construction; Take then samples a band into the window, makes the
 * output rows whose source rows are now held, and drops the rows no later output needs. The pass
 * across goes first unless the picture grows wider, which keeps the window's rows at the narrower
 * of the two widths. Bands must follow one another without gaps in the stated order, as window
 * rows are found by their distance from its first.
 */
#include "engine/chain/band_resize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <numbers>
#include <optional>
#include <vector>

#include "engine/chain/picture_strips.h"
#include "platform/parallel.h"

namespace quillmark {
namespace {

// FreeImage's filters: their support and impulse response, written as
// FreeImage evaluates them, so that every weight is the same double.
double Box(double v) { return std::fabs(v) <= 0.5 ? 1.0 : 0.0; }

double Bilinear(double v) {
  v = std::fabs(v);
  return v < 1 ? 1 - v : 0.0;
}

// Mitchell and Netravali's cubic with b = c = 1/3.
double Bicubic(double v) {
  constexpr double b = 1 / static_cast<double>(3), c = 1 / static_cast<double>(3);
  // With b = c = 1/3 the inner piece is 8/9 - 2v² + 7/6 v³ and the outer one 16/9 - 10/3 v + 2v² -
  // 7/18 v³. Both give 1/18 at v = 1, and the outer one reaches 0 at v = 2.
  constexpr double p0 = (6 - 2 * b) / 6, p2 = (-18 + 12 * b + 6 * c) / 6, p3 = (12 - 9 * b - 6 * c) / 6;
  constexpr double q0 = (8 * b + 24 * c) / 6, q1 = (-12 * b - 48 * c) / 6, q2 = (6 * b + 30 * c) / 6,
                   q3 = (-b - 6 * c) / 6;
  v = std::fabs(v);
  if (v < 1) return p0 + v * v * (p2 + v * p3);
  if (v < 2) return q0 + v * (q1 + v * (q2 + v * q3));
  return 0;
}

// The two pieces meet at v = 1, where each gives 1/6. The value at 0 is 4/6, so even a line right
// on the centre is blended with its neighbours.
double BSpline(double v) {
  v = std::fabs(v);
  if (v < 1) return (4 + v * v * (-6 + 3 * v)) / 6;
  if (v < 2) {
    const double t = 2 - v;
    return t * t * t / 6;
  }
  return 0;
}

// Written out for each side of zero rather than folded with fabs. It is 1 at 0 and 0 at 1 and 2,
// and goes negative between them: at 1.5 it is -0.0625, so sums can leave the range of a byte.
double CatmullRom(double v) {
  if (v < -2) return 0;
  if (v < -1) return 0.5 * (4 + v * (8 + v * (5 + v)));
  if (v < 0) return 0.5 * (2 + v * v * (-5 - 3 * v));
  if (v < 1) return 0.5 * (2 + v * v * (-5 + 3 * v));
  if (v < 2) return 0.5 * (4 + v * (-8 + v * (5 - v)));
  return 0;
}

double Sinc(double v) {
  // The limit at 0, where the division below would give NaN.
  if (v == 0) return 1;
  v *= std::numbers::pi;
  return std::sin(v) / v;
}

double Lanczos3(double v) {
  v = std::fabs(v);
  return v < 3 ? Sinc(v) * Sinc(v / 3) : 0;
}

struct FilterShape {
  FREE_IMAGE_FILTER filter;
  // Half the filter's extent, in source lines when enlarging; WeightsOf widens it when shrinking.
  double width;
  double (*at)(double);
};

// The order matters: ShapeOf falls back on entry 3, the bicubic, for a filter not listed here.
constexpr FilterShape kFilters[] = {
    {FILTER_BOX, 0.5, Box},           {FILTER_BILINEAR, 1, Bilinear},     {FILTER_BSPLINE, 2, BSpline},
    {FILTER_BICUBIC, 2, Bicubic},     {FILTER_CATMULLROM, 2, CatmullRom}, {FILTER_LANCZOS3, 3, Lanczos3},
};

const FilterShape& ShapeOf(FREE_IMAGE_FILTER filter) {
  const auto found = std::ranges::find(kFilters, filter, &FilterShape::filter);
  return found == std::end(kFilters) ? kFilters[3] : *found;
}

// The source lines [left, right) one destination line is made of, counted
// as FreeImage counts them (rows from the bottom), and their weights.
struct Contribution {
  int left = 0;
  int right = 0;
  std::vector<double> weights;
};

std::vector<Contribution> WeightsOf(const FilterShape& shape, unsigned target, unsigned source) {
  const double scale = static_cast<double>(target) / static_cast<double>(source);
  const double width = scale < 1.0 ? shape.width / scale : shape.width;
  const double filterScale = scale < 1.0 ? scale : 1.0;
  const double offset = 0.5 / scale;
  std::vector<Contribution> table(target);
  for (unsigned u = 0; u < target; ++u) {
    Contribution& line = table[u];
    const double center = static_cast<double>(u) / scale + offset;
    line.left = std::max(0, static_cast<int>(center - width + 0.5));
    line.right = std::min(static_cast<int>(center + width + 0.5), static_cast<int>(source));
    line.weights.assign(static_cast<size_t>(std::max(0, line.right - line.left)), 0.0);
    double total = 0;
    for (int i = line.left; i < line.right; ++i) {
      const double weight = filterScale * shape.at(filterScale * (static_cast<double>(i) + 0.5 - center));
      line.weights[static_cast<size_t>(i - line.left)] = weight;
      total += weight;
    }
    if (total > 0 && total != 1) {
      for (double& weight : line.weights) weight /= total;
    }
    // Null weights at the right are left out.
    while (line.right > line.left && line.weights[static_cast<size_t>(line.right - line.left - 1)] == 0) --line.right;
  }
  return table;
}

// How the pass down reads the pixels of a row, as FreeImage reads them
// for the depth it makes.
enum class Reading { Bytes, PaletteColour, PaletteBlue, Bit, Fields565, Fields555 };

struct Sampling {
  Reading reading = Reading::Bytes;
  int channels = 3;   // values a pixel, in the depth made
  int bpp = 24;       // made
  // Scaling waits until after the sum, so that 5-bit, 6-bit and 1-bit values are rounded once
  // only.
  std::array<double, 4> divisors{};  // a value scaled as (v * 255) / d after the sum; 0: as it is
  bool whiteFirst = false;  // a grey picture whose palette runs from white
  std::vector<RGBQUAD> palette;
};

bool IsGrey(const RGBQUAD& entry) { return entry.rgbRed == entry.rgbGreen && entry.rgbRed == entry.rgbBlue; }

// FreeImage's reading of a palette: colour, or grey from black or from
// white, and whether its entries are all grey.
struct PaletteKind {
  FREE_IMAGE_COLOR_TYPE type = FIC_MINISBLACK;
  bool grey = true;
};

// Needs 2^bpp entries in the palette. A palette can be all grey and still be FIC_PALETTE, when its
// greys are in neither of the two plain orders; OfSource treats that case apart from colour.
PaletteKind KindOf(const std::vector<RGBQUAD>& palette, unsigned bpp) {
  PaletteKind kind;
  const unsigned size = 1u << bpp;
  if (bpp == 1) {
    if (!IsGrey(palette[0]) || !IsGrey(palette[1])) return {FIC_PALETTE, false};
    if (palette[0].rgbBlue == 255 && palette[1].rgbBlue == 0) return {FIC_MINISWHITE, true};
    if (palette[0].rgbBlue != 0 || palette[1].rgbBlue != 255) kind.type = FIC_PALETTE;
    return kind;
  }
  // Entry i must be grey i to run from black, or size - 1 - i to run from white. A 4-bit ramp 0,
  // 17, 34 fails at entry 1, which would have to be 1 or 14. The loop goes on after that, as a
  // coloured entry further along still changes the answer.
  for (unsigned i = 0; i < size; ++i) {
    if (!IsGrey(palette[i])) return {FIC_PALETTE, false};
    if (kind.type != FIC_PALETTE && palette[i].rgbBlue != i) {
      kind.type = size - i - 1 != palette[i].rgbBlue ? FIC_PALETTE : FIC_MINISWHITE;
    }
  }
  return kind;
}

Sampling OfSource(FIBITMAP* band) {
  Sampling s;
  const unsigned bpp = FreeImage_GetBPP(band);
  if (bpp > 8) {
    s.bpp = bpp == 16 ? 24 : static_cast<int>(bpp);
    s.channels = s.bpp / 8;
    if (bpp == 16) {
      const bool is565 = FreeImage_GetGreenMask(band) == FI16_565_GREEN_MASK;
      s.reading = is565 ? Reading::Fields565 : Reading::Fields555;
      s.divisors[FI_RGBA_BLUE] = 0x1F, s.divisors[FI_RGBA_RED] = 0x1F;
      s.divisors[FI_RGBA_GREEN] = is565 ? 0x3F : 0x1F;
    }
    return s;
  }
  const RGBQUAD* entries = FreeImage_GetPalette(band);
  // Copied, because the sampling outlives the band it was read from.
  s.palette.assign(entries, entries + (1u << bpp));
  const PaletteKind kind = KindOf(s.palette, bpp);
  if (kind.type == FIC_PALETTE && !kind.grey) {
    s.reading = Reading::PaletteColour;
    return s;
  }
  s.bpp = 8, s.channels = 1;
  s.whiteFirst = kind.type == FIC_MINISWHITE;
  // FreeImage scales the sum of 1-bit pixels by 255, read from the
  // palette or not.
  if (bpp == 1) s.divisors[0] = 1;
  // Indices can be summed directly only when they run in step with the greys; otherwise each is
  // looked up first, since the mean of two indices would not be the mean of their greys.
  if (kind.type == FIC_PALETTE || bpp == 4) s.reading = Reading::PaletteBlue;
  else s.reading = bpp == 1 ? Reading::Bit : Reading::Bytes;
  return s;
}

// The leftmost pixel is in the high bits: in 4 bits pixel 0 is the upper half of byte 0, and in 1
// bit pixel 10 is mask 0x20 of byte 1.
unsigned IndexAt(const BYTE* line, int x, unsigned bpp) {
  if (bpp == 8) return line[x];
  if (bpp == 4) return x & 1 ? line[x >> 1] & 0x0F : line[x >> 1] >> 4;
  return (line[x >> 3] & (0x80 >> (x & 7))) != 0;
}

// A row's values as the pass down sums them.
void Sample(const Sampling& s, const BYTE* line, int width, unsigned bpp, uint8_t* out) {
  const auto channels = static_cast<size_t>(s.channels);
  switch (s.reading) {
    case Reading::Bytes:
      // Copies the pixels only, not the padding at the end of the scanline.
      std::copy(line, line + static_cast<size_t>(width) * channels, out);
      return;
    case Reading::PaletteColour:
      for (int x = 0; x < width; ++x, out += 3) {
        const RGBQUAD& entry = s.palette[IndexAt(line, x, bpp)];
        out[FI_RGBA_BLUE] = entry.rgbBlue, out[FI_RGBA_GREEN] = entry.rgbGreen, out[FI_RGBA_RED] = entry.rgbRed;
      }
      return;
    case Reading::PaletteBlue:
      for (int x = 0; x < width; ++x) out[x] = s.palette[IndexAt(line, x, bpp)].rgbBlue;
      return;
    case Reading::Bit:
      for (int x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(IndexAt(line, x, 1));
      return;
    case Reading::Fields565:
    case Reading::Fields555: {
      const bool is565 = s.reading == Reading::Fields565;
      const auto* pixels = reinterpret_cast<const WORD*>(line);
      for (int x = 0; x < width; ++x, out += 3) {
        const WORD p = pixels[x];
        // The fields stay in their own range, 0 to 31 or 63; the divisors bring them to 0 to 255
        // once summed.
        out[FI_RGBA_RED] = static_cast<uint8_t>(is565 ? (p & FI16_565_RED_MASK) >> FI16_565_RED_SHIFT
                                                      : (p & FI16_555_RED_MASK) >> FI16_555_RED_SHIFT);
        out[FI_RGBA_GREEN] = static_cast<uint8_t>(is565 ? (p & FI16_565_GREEN_MASK) >> FI16_565_GREEN_SHIFT
                                                        : (p & FI16_555_GREEN_MASK) >> FI16_555_GREEN_SHIFT);
        out[FI_RGBA_BLUE] = static_cast<uint8_t>(is565 ? (p & FI16_565_BLUE_MASK) >> FI16_565_BLUE_SHIFT
                                                       : (p & FI16_555_BLUE_MASK) >> FI16_555_BLUE_SHIFT);
      }
      return;
    }
  }
}

// A 5-bit sum of 15.5 with divisor 31 becomes 127.5 and rounds to 128. The clamp is needed because
// filters with negative weights overshoot at sharp edges, below 0 as well as above 255.
uint8_t Rounded(double value, double divisor) {
  if (divisor > 0) value = (value * 0xFF) / divisor;
  return static_cast<uint8_t>(std::clamp(static_cast<int>(value + 0.5), 0, 0xFF));
}

class ResizeStage final : public BandStage {
 public:
  ResizeStage(PictureSize from, PictureSize to, FREE_IMAGE_FILTER filter, BandOrder order, unsigned threads)
      : from_(from), to_(to), filter_(filter), order_(order), threads_(threads),
        acrossFirst_(to.width <= from.width) {
    // With equal heights there is no pass down: the weights, the window and the sampling all stay
    // empty.
    if (to_.height == from_.height) return;
    down_ = WeightsOf(ShapeOf(filter), static_cast<unsigned>(to.height), static_cast<unsigned>(from.height));
    // What is left to make needs rows from here on: the least (or the
    // most, going up) of the rows the outputs from each one on reach.
    reach_.resize(down_.size() + 1);
    const auto height = static_cast<int64_t>(down_.size());
    if (order_ == BandOrder::TopFirst) {
      reach_[down_.size()] = from_.height;
      // A running minimum, because the rows' own first rows need not be in order: a null weight
      // cut from one output's end may not be null for the next.
      for (int64_t o = height - 1; o >= 0; --o) reach_[o] = std::min(reach_[o + 1], FirstRow(o));
    } else {
      // Going up, the outputs still to make are 0 to o, so the maximum runs from the top row on.
      // Reading row 0 here needs a target height of at least 1.
      reach_[0] = LastRow(0);
      for (int64_t o = 1; o < height; ++o) reach_[o] = std::max(reach_[o - 1], LastRow(o));
    }
    next_ = order_ == BandOrder::TopFirst ? 0 : to_.height - 1;
  }

  bool Take(Band band, const BandOut& out) override {
    if (!band.bitmap) return false;
    // Read once, from the first band and before the pass across replaces it, since that pass may
    // change the depth. Later bands are taken to have the same format and palette.
    if (!sampling_ && to_.height != from_.height) sampling_ = SamplingFor(band.bitmap.get());
    Bitmap rows = std::move(band.bitmap);
    if (acrossFirst_ && to_.width != from_.width) rows = Across(rows.get());
    if (!rows) return false;
    if (to_.height == from_.height) {
      // No rows were added or removed, so the band keeps its place in the picture.
      if (!acrossFirst_) rows = Across(rows.get());
      return rows && out({std::move(rows), band.top});
    }
    Keep(rows.get(), band.top);
    return Emit(rows.get(), out);
  }

  bool Finish(const BandOut&) override {
    // Nothing is left to pass on: weights stop at the picture's edges, so the last band completes
    // the last rows. A source that ended early leaves next_ short of its end, which is reported as
    // failure.
    return to_.height == from_.height || (order_ == BandOrder::TopFirst ? next_ == to_.height : next_ == -1);
  }

 private:
  // The rows of the source output row `o` is made of, from the top: its
  // contribution counts from the bottom.
  int64_t FirstRow(int64_t o) const { return from_.height - Line(o).right; }
  int64_t LastRow(int64_t o) const { return from_.height - 1 - Line(o).left; }
  // From 4 rows to 2 with the box, output row 0 uses down_[1], whose lines [2, 4) from the bottom
  // are rows 0 to 1 from the top.
  const Contribution& Line(int64_t o) const { return down_[static_cast<size_t>(to_.height - 1 - o)]; }

  // How the pass down reads its rows: the source's, or those the pass
  // across made of them, in the depth it made.
  Sampling SamplingFor(FIBITMAP* source) const {
    Sampling s = OfSource(source);
    // After a pass across, the values are already full bytes in the made depth, so looking them up
    // or scaling them again would spoil them. The depth and whiteFirst stay as the source gave
    // them.
    if (!acrossFirst_ || to_.width == from_.width) return s;
    s.reading = Reading::Bytes;
    s.channels = s.bpp / 8;
    s.divisors = {};
    s.palette.clear();
    return s;
  }

  Bitmap Across(FIBITMAP* band) const {
    Bitmap across = RescaleRowsOnStrips(band, static_cast<int>(to_.width), filter_, threads_);
    if (across) FreeImage_CloneMetadata(across.get(), band);
    return across;
  }

  void Keep(FIBITMAP* band, int64_t top) {
    const int width = static_cast<int>(FreeImage_GetWidth(band));
    const int rows = static_cast<int>(FreeImage_GetHeight(band));
    const size_t length = static_cast<size_t>(width) * static_cast<size_t>(sampling_->channels);
    const unsigned bpp = FreeImage_GetBPP(band);
    // Every row is allocated beforehand, so each thread writes only to its own; sampled[0] is the
    // band's top row.
    std::vector<std::vector<uint8_t>> sampled(static_cast<size_t>(rows), std::vector<uint8_t>(length));
    ParallelFor(sampled.size(), threads_, [&](size_t j) {
      const BYTE* line = FreeImage_GetScanLine(band, rows - 1 - static_cast<int>(j));
      Sample(*sampling_, line, width, bpp, sampled[j].data());
    });
    if (window_.empty()) first_ = top;
    if (order_ == BandOrder::TopFirst) {
      for (auto& row : sampled) window_.push_back(std::move(row));
    } else {
      // A band going up lies above the rows held, so it is put in front from its last row on: with
      // rows 8 to 11 held, a band of 4 to 7 goes in as 7, 6, 5, 4 and first_ becomes 4.
      for (auto row = sampled.rbegin(); row != sampled.rend(); ++row) window_.push_front(std::move(*row));
      first_ = top;
    }
  }

  // Only the side where bands arrive is checked; on the other side, Drop keeps whatever an output
  // still to make reaches.
  bool Ready(int64_t o) const {
    if (window_.empty()) return false;
    const int64_t last = first_ + static_cast<int64_t>(window_.size()) - 1;
    return order_ == BandOrder::TopFirst ? LastRow(o) <= last : FirstRow(o) >= first_;
  }

  // Makes all the rows that are ready as one band. `shape` only lends its metadata.
  bool Emit(FIBITMAP* shape, const BandOut& out) {
    const bool down = order_ == BandOrder::TopFirst;
    int64_t count = 0;
    while (down ? next_ + count < to_.height : next_ - count >= 0) {
      if (!Ready(down ? next_ + count : next_ - count)) break;
      ++count;
    }
    // Too few rows so far is no failure; the next band may complete some.
    if (count == 0) return true;
    // Going up, next_ is the lowest row of the run: with next_ at 9 and 3 rows ready, the run is
    // rows 7 to 9.
    const int64_t top = down ? next_ : next_ - count + 1;
    Bitmap made = Make(top, count, shape);
    if (!made) return false;
    next_ = down ? next_ + count : next_ - count;
    // Must come after Make, which reads the window, and after next_ has moved, which decides what
    // can go.
    Drop();
    if (!acrossFirst_) made = Across(made.get());
    return made && out({std::move(made), top});
  }

  // Output rows [top, top + count), each a sum over its window of rows.
  Bitmap Make(int64_t top, int64_t count, FIBITMAP* shape) const {
    const int width = static_cast<int>(acrossFirst_ ? to_.width : from_.width);
    const Sampling& s = *sampling_;
    Bitmap made = AllocatePicture(width, static_cast<int>(count), s.bpp, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                  FI_RGBA_BLUE_MASK);
    if (!made) return made;
    // The sums were made on values that count from white, so the result needs the reversed palette
    // to show the same greys.
    if (s.whiteFirst) {
      RGBQUAD* palette = FreeImage_GetPalette(made.get());
      for (int i = 0; i < 256; ++i) {
        const auto grey = static_cast<BYTE>(255 - i);
        palette[i] = {grey, grey, grey, 0};
      }
    }
    FreeImage_CloneMetadata(made.get(), shape);
    const size_t length = static_cast<size_t>(width) * static_cast<size_t>(s.channels);
    ParallelFor(static_cast<size_t>(count), threads_, [&](size_t j) {
      const int64_t o = top + static_cast<int64_t>(j);
      const Contribution& line = Line(o);
      // FreeImage sums from its bottom row up: from the last row down.
      std::vector<const uint8_t*> rows;
      for (int i = line.left; i < line.right; ++i) {
        rows.push_back(window_[static_cast<size_t>(from_.height - 1 - i - first_)].data());
      }
      const double* weights = line.weights.data();
      BYTE* target = FreeImage_GetScanLine(made.get(), static_cast<int>(count - 1 - static_cast<int64_t>(j)));
      const auto channels = static_cast<size_t>(s.channels);
      for (size_t e = 0; e < length; ++e) {
        double sum = 0;
        // Goes by the number of rows, not of weights, as the weights keep the null entries cut off
        // at the right.
        for (size_t k = 0; k < rows.size(); ++k) sum += weights[k] * static_cast<double>(rows[k][e]);
        target[e] = Rounded(sum, s.divisors[e % channels]);
      }
    });
    return made;
  }

  // Rows no output left to make reaches.
  void Drop() {
    if (order_ == BandOrder::TopFirst) {
      // Once the last output is made the limit is the source height, which empties the window.
      const int64_t least = next_ >= to_.height ? from_.height : reach_[static_cast<size_t>(next_)];
      while (!window_.empty() && first_ < least) window_.pop_front(), ++first_;
    } else {
      const int64_t most = next_ < 0 ? -1 : reach_[static_cast<size_t>(next_)];
      while (!window_.empty() && first_ + static_cast<int64_t>(window_.size()) - 1 > most) window_.pop_back();
    }
  }

  PictureSize from_, to_;
  FREE_IMAGE_FILTER filter_;
  BandOrder order_;
  unsigned threads_;
  bool acrossFirst_;
  std::vector<Contribution> down_;
  // Indexed by output row from the top, while down_ counts from the bottom.
  std::vector<int64_t> reach_;
  std::optional<Sampling> sampling_;
  // Sampled rows from top to bottom without gaps, whichever order the bands come in.
  std::deque<std::vector<uint8_t>> window_;
  int64_t first_ = 0;  // the source row of the window's first
  int64_t next_ = 0;   // the next output row to make
};

}  // namespace

std::unique_ptr<BandStage> MakeResizeStage(PictureSize from, PictureSize to, FREE_IMAGE_FILTER filter,
                                           BandOrder order, unsigned threads) {
  return std::make_unique<ResizeStage>(from, to, filter, order, threads);
}

}  // namespace quillmark
