#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/formats/bmp_header.h"

namespace quillmark::bmp {

// A file as narrow as some of the columns of another: its headers and
// palette are the other's, and each of its rows the bytes of the other's
// row from `skip` on, read where they lie (in `pixels` from `rowsAt`, a
// row every `rowStride` bytes), the rest of the row zero.
class ColumnWindow final : public ByteSource {
 public:
  struct Rows {
    const ByteSource* pixels;
    uint64_t rowsAt;
    size_t rowStride;
    size_t skip;
  };

  ColumnWindow(const ByteSource& head, uint64_t pixelStart, Rows rows, size_t stride, int64_t height, unsigned threads)
      : head_(head), pixelStart_(pixelStart), rows_(rows), stride_(stride), height_(height), threads_(threads) {}

  uint64_t Size() const override { return pixelStart_ + static_cast<uint64_t>(stride_) * height_; }

  bool Read(uint64_t offset, void* destination, size_t length) const override;

 private:
  // `length` bytes from byte `within` of row `row` on, row after row.
  bool Piece(uint64_t row, uint64_t within, uint8_t* out, size_t length) const;

  const ByteSource& head_;
  uint64_t pixelStart_;
  Rows rows_;
  size_t stride_;
  int64_t height_;
  unsigned threads_;
};

}  // namespace quillmark::bmp
