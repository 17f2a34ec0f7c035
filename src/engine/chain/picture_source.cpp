/*
 * Gives the chain its pixels through one interface, whether the BMP is decoded at once, in bands
 * of rows, or in strips of columns for a quarter turn. The Read functions at the end open the
 * file, fix the band height from the limits and wrap the reader in the matching source; on failure
 * they return null. The chain then asks for rows by their top and count, and a source passes that
 * on to the reader it owns.
 */
#include "engine/chain/picture_source.h"

#include <algorithm>
#include <utility>

#include "engine/chain/picture_plan.h"

namespace quillmark {
namespace {

// Holds a decoded picture and gives it away as one band. `size_` is declared before `picture_` so
// that it is measured before the bitmap is moved, and it still answers Size after Read has handed
// the bitmap over.
class WholeSource final : public PictureSource {
 public:
  explicit WholeSource(Bitmap picture)
      : size_{FreeImage_GetWidth(picture.get()), FreeImage_GetHeight(picture.get())}, picture_(std::move(picture)) {}
  PictureSize Size() const override { return size_; }
  int64_t BandRows() const override { return size_.height; }
  // Only the full height from row 0 is served, and only once: the bitmap leaves with the result,
  // so a second call gets the error.
  BmpReadResult Read(int64_t top, int64_t rows) override {
    if (top != 0 || rows != size_.height || !picture_) return {nullptr, "no such rows"};
    return {std::move(picture_), {}};
  }

 private:
  PictureSize size_;
  Bitmap picture_;
};

class BandSource final : public PictureSource {
 public:
  BandSource(std::unique_ptr<BmpBands> bands, int64_t rows) : bands_(std::move(bands)), rows_(rows) {}
  PictureSize Size() const override { return bands_->Size(); }
  int64_t BandRows() const override { return rows_; }
  BmpReadResult Read(int64_t top, int64_t rows) override { return bands_->Read(top, rows); }

 private:
  std::unique_ptr<BmpBands> bands_;
  int64_t rows_;
};

// Bands of the picture turned to the left (90) or right (270): the rows
// from `top` of the turned picture are columns from the right or the left.
class TurnedSource final : public PictureSource {
 public:
  TurnedSource(std::unique_ptr<BmpBands> bands, int64_t rows, int angle, unsigned threads, std::string scratchFolder)
      : bands_(std::move(bands)), rows_(rows), angle_(angle), threads_(threads),
        scratchFolder_(std::move(scratchFolder)) {}
  // The size of the picture as stored, not turned: its width is the number of rows the turned
  // picture has.
  PictureSize Size() const override { return bands_->Size(); }
  int64_t BandRows() const override { return rows_; }
  int QuarterTurn() const override { return angle_; }
  int64_t LastLeft() const override { return left_; }
  BmpReadResult Read(int64_t top, int64_t rows) override {
    // For a width of 1000 and bands of 200 rows, a turn of 90 reads columns from 800 for the band
    // at top 0 and from 0 for the band at top 800; a turn of 270 reads from `top` itself. `top +
    // rows` must not pass the width, or the left column would be negative at 90.
    left_ = angle_ == 90 ? Size().width - top - rows : top;
    return bands_->ReadColumns(left_, rows, threads_, scratchFolder_);
  }

 private:
  std::unique_ptr<BmpBands> bands_;
  int64_t rows_;
  int angle_;
  unsigned threads_;
  std::string scratchFolder_;
  int64_t left_ = 0;
};

}  // namespace

int64_t TurnedBandRows(PictureSize size, const BandLimits& limits) {
  const PictureSize turned{size.height, size.width};
  // With 3,600,000 band bytes, a 12000 x 9000 file has turned rows of 9000 pixels, 36,000 bytes at
  // 4 a pixel: 100 rows fit, made 400 by the factor, and the cap is the 12000 rows of the turned
  // picture.
  return std::min(BandRows(turned, limits) * 4, turned.height);
}

std::unique_ptr<PictureSource> ReadTurned(BmpFile& input, const BmpLimits& limits, const BandLimits& bands, int angle,
                                          unsigned threads, const std::string& scratchFolder, std::string& error) {
  std::unique_ptr<BmpBands> read = BmpBands::Open(std::move(input), limits, error);
  if (!read) return nullptr;
  // Worked out before `read` is moved into the source, which leaves it null.
  const int64_t rows = TurnedBandRows(read->Size(), bands);
  return std::make_unique<TurnedSource>(std::move(read), rows, angle, threads, scratchFolder);
}

std::unique_ptr<PictureSource> ReadWhole(const BmpFile& input, const BmpLimits& limits, std::string& error) {
  BmpReadResult read = input.Read(limits);
  if (!read.bitmap) {
    error = read.error;
    return nullptr;
  }
  return std::make_unique<WholeSource>(std::move(read.bitmap));
}

std::unique_ptr<PictureSource> ReadInBands(BmpFile& input, const BmpLimits& limits, const BandLimits& bands,
                                           std::string& error) {
  std::unique_ptr<BmpBands> read = BmpBands::Open(std::move(input), limits, error);
  if (!read) return nullptr;
  const int64_t rows = BandRows(read->Size(), bands);
  return std::make_unique<BandSource>(std::move(read), rows);
}

}  // namespace quillmark
