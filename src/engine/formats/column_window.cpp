/*
 * Answers reads on a narrower file that exists nowhere as a whole. Bytes before pixelStart_ come
 * from head_; Piece puts together the rest from the rows of another source, and whole rows are
 * shared out among threads, so that source is read from several at once.
 */
#include "engine/formats/column_window.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/parallel.h"

namespace quillmark::bmp {

bool ColumnWindow::Read(uint64_t offset, void* destination, size_t length) const {
  auto* out = static_cast<uint8_t*>(destination);
  if (offset < pixelStart_) {
    // A read may straddle the boundary: this takes the part before it, and offset then stands at
    // pixelStart_ for any rest.
    const auto before = static_cast<size_t>(std::min<uint64_t>(length, pixelStart_ - offset));
    if (!head_.Read(offset, out, before)) return false;
    out += before, offset += before, length -= before;
  }
  if (length == 0) return true;
  if (offset + length > Size()) return false;
  // Whole rows side by side; a piece of one row by itself.
  const uint64_t first = (offset - pixelStart_) / stride_, within = (offset - pixelStart_) % stride_;
  if (within != 0 || length % stride_ != 0) return Piece(first, within, out, length);
  std::atomic<bool> failed = false;
  const size_t rows = length / stride_;
  constexpr size_t kRowsAPart = 256;
  // Rounded up: 600 rows make parts of 256, 256 and 88.
  ParallelFor((rows + kRowsAPart - 1) / kRowsAPart, threads_, [&](size_t part) {
    for (size_t r = part * kRowsAPart; r < std::min(rows, (part + 1) * kRowsAPart) && !failed; ++r) {
      if (!Piece(first + r, 0, out + r * stride_, stride_)) failed = true;
    }
  });
  return !failed;
}

// `length` bytes from byte `within` of row `row` on, row after row.
bool ColumnWindow::Piece(uint64_t row, uint64_t within, uint8_t* out, size_t length) const {
  while (length > 0) {
    const size_t take = static_cast<size_t>(std::min<uint64_t>(length, stride_ - within));
    // Needs skip to be at most rowStride. With rowStride 100, skip 90 and stride_ 12, held is 10:
    // ten bytes are read and two zeroed, so the next row's bytes never leak in.
    const size_t held = rows_.rowStride - rows_.skip;
    const size_t real = within >= held ? 0 : static_cast<size_t>(std::min<uint64_t>(take, held - within));
    const uint64_t at = rows_.rowsAt + row * rows_.rowStride + rows_.skip + within;
    if (real > 0 && !rows_.pixels->Read(at, out, real)) return false;
    std::memset(out + real, 0, take - real);
    out += take, length -= take, ++row, within = 0;
  }
  return true;
}

}  // namespace quillmark::bmp
