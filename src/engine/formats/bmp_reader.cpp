#include "engine/formats/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/formats/bmp_header.h"
#include "engine/formats/colour_profile_reader.h"
#include "engine/formats/column_window.h"
#include "platform/scratch_file.h"

namespace quillmark {
namespace {

using namespace bmp;

// A resolution as a picture carries it on: one that no output could hold
// (more than 65,535 dots an inch, which a JPEG header holds at most) is
// held at that, and a negative one is none, so that every writer gives the
// file the same resolution.
unsigned HeldResolution(int32_t pelsPerMeter) {
  constexpr int32_t kLargest = 2580137;  // 65,535 dots an inch, rounded as writers round
  return static_cast<unsigned>(std::clamp(pelsPerMeter, 0, kLargest));
}

// One channel of a bit-field mask, scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t maximum = 0;

  explicit Channel(uint32_t m) : mask(m) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    maximum = mask >> shift;
  }
  uint8_t operator()(uint32_t pixel) const {
    if (maximum == 0) return 0;
    return static_cast<uint8_t>((static_cast<uint64_t>((pixel & mask) >> shift) * 255) / maximum);
  }
};

// Rows of a picture counted from its top: `rows` rows from `top`.
struct RowBand {
  int64_t top = 0;
  int64_t rows = 0;
};

// A run-length stream read a window at a time, so that no stream is ever
// held whole.
class RleStream {
 public:
  RleStream(const ByteSource& source, uint64_t offset)
      : source_(source), offset_(offset), size_(offset > source.Size() ? 0 : source.Size() - offset) {}

  // The `length` bytes from `pos`, valid until the next call; nothing when
  // the stream ends before them.
  const uint8_t* At(uint64_t pos, size_t length) {
    if (pos > size_ || length > size_ - pos) return nullptr;
    if (pos < start_ || pos + length > start_ + window_.size()) {
      window_.resize(static_cast<size_t>(std::min<uint64_t>(kWindow, size_ - pos)));
      start_ = pos;
      if (!source_.Read(offset_ + pos, window_.data(), window_.size())) {
        window_.clear();
        return nullptr;
      }
    }
    return window_.data() + (pos - start_);
  }

 private:
  static constexpr size_t kWindow = size_t{1} << 20;
  const ByteSource& source_;
  uint64_t offset_;
  uint64_t size_;
  uint64_t start_ = 0;
  std::vector<uint8_t> window_;
};

}  // namespace

// Where a run-length decoder stands: the next byte of the stream and the
// pixel it writes next, in file rows.
struct RleState {
  uint64_t pos = 0;
  int64_t x = 0;
  int64_t y = 0;
};

// Where the decoder stands as it reaches every kRleStep-th file row, so
// that a band is decoded from near its first row: rows are found only by
// reading those before them.
struct RleIndex {
  static constexpr int64_t kRleStep = 64;
  std::string error;  // the stream's fault, as the whole reader reports it
  std::vector<RleState> marks;

  RleState Before(int64_t row) const {
    const auto mark = static_cast<size_t>(row / kRleStep);
    return mark < marks.size() ? marks[mark] : marks.back();
  }
};

namespace {

// The picture as it is laid out in the file, and the bitmap it becomes: the
// whole picture, or one band of its rows. A band of a run-length picture
// is decoded from its index.
class Decoder {
 public:
  Decoder(const ByteSource& source, const Header& header, RowBand band, const RleIndex* index = nullptr)
      : source_(source), header_(header), band_(band), index_(index) {}

  // Reads the run-length stream once, checking it as the whole reader
  // does, and notes where each step of rows starts.
  RleIndex IndexRle() {
    RleIndex index;
    RleStream stream(source_, PixelOffset(PaletteEnd()));
    RleState state;
    index.error = RunRle(stream, state, false, &index.marks);
    // Past the end of the stream nothing is left to write.
    state.y = header_.height;
    index.marks.push_back(state);
    return index;
  }

  // Where the pixel data starts, after the headers and the palette.
  uint64_t PixelStart() const {
    return PixelOffset(header_.bitCount <= 8 ? PaletteEnd() : header_.paletteOffset);
  }

  BmpReadResult Decode() {
    std::string error;
    if (header_.bitCount <= 8) {
      error = DecodeIndexed();
    } else if (header_.bitCount == 24) {
      error = DecodeRaw(24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    } else {
      error = DecodeDirect();
    }
    if (!error.empty()) return {nullptr, error};
    if (header_.hasResolution) {
      FreeImage_SetDotsPerMeterX(bitmap_.get(), HeldResolution(header_.xPelsPerMeter));
      FreeImage_SetDotsPerMeterY(bitmap_.get(), HeldResolution(header_.yPelsPerMeter));
    }
    return {std::move(bitmap_), {}};
  }

 private:
  int Width() const { return static_cast<int>(header_.width); }
  int Height() const { return static_cast<int>(band_.rows); }
  // The band's bottom row, as a scanline of the whole picture.
  int64_t BandBottom() const { return header_.height - band_.top - band_.rows; }
  // The rows of the file that hold the band, in file order.
  int64_t FirstFileRow() const { return header_.topDown ? band_.top : BandBottom(); }
  size_t FileStride() const {
    return RowStride(header_.width, header_.bitCount);
  }
  // File row `row` (in file order) lands on this scanline of the bitmap,
  // whose scanline 0 is the bottom row.
  BYTE* Scanline(int64_t row) const {
    const int64_t line = header_.topDown ? header_.height - 1 - row : row;
    return FreeImage_GetScanLine(bitmap_.get(), static_cast<int>(line - BandBottom()));
  }

  bool Allocate(int bpp, unsigned red = 0, unsigned green = 0, unsigned blue = 0) {
    bitmap_ = AllocatePicture(Width(), Height(), bpp, red, green, blue);
    return bitmap_ != nullptr;
  }

  // Pixel data starts at the offset the file header gives, but never inside
  // the headers or the palette, which FreeImage's loader reads first.
  uint64_t PixelOffset(uint64_t afterPalette) const {
    return std::max<uint64_t>(header_.dataOffset, afterPalette);
  }

  // The palette as the file gives it. FreeImage's palette has room for
  // 2^bpp entries; those the file does not give keep FreeImage's grey ramp.
  // An OS/2 1.x header gives no count: its palette is full, or as long as
  // the room before the pixels, which some writers leave for fewer.
  unsigned PaletteCount() const {
    const unsigned available = 1u << header_.bitCount;
    const unsigned count = header_.kind == HeaderKind::Os2Version1 ? Os2PaletteCount(available) : header_.colorsUsed;
    return count == 0 || count > available ? available : count;
  }
  unsigned Os2PaletteCount(unsigned available) const {
    if (header_.dataOffset <= header_.paletteOffset) return available;
    const uint64_t room = (header_.dataOffset - header_.paletteOffset) / 3;
    return static_cast<unsigned>(std::min<uint64_t>(available, room));
  }
  size_t PaletteEntrySize() const { return header_.kind == HeaderKind::Os2Version1 ? 3 : 4; }
  uint64_t PaletteEnd() const { return header_.paletteOffset + uint64_t{PaletteCount()} * PaletteEntrySize(); }

  std::string ReadPalette(std::vector<RGBQUAD>& palette) const {
    const unsigned count = PaletteCount();
    const size_t entrySize = PaletteEntrySize();
    std::vector<uint8_t> bytes(count * entrySize);
    if (!source_.Read(header_.paletteOffset, bytes.data(), bytes.size())) return "truncated palette";
    for (unsigned i = 0; i < count; ++i) {
      const uint8_t* entry = bytes.data() + i * entrySize;
      palette.push_back({entry[0], entry[1], entry[2], entrySize == 4 ? entry[3] : BYTE{0}});
    }
    return {};
  }

  bool AllocateIndexed(int bpp, const std::vector<RGBQUAD>& palette) {
    if (!Allocate(bpp)) return false;
    std::copy(palette.begin(), palette.end(), FreeImage_GetPalette(bitmap_.get()));
    return true;
  }

  std::string DecodeIndexed() {
    // FreeImage has no 2-bit pictures: those become 4-bit with the same palette.
    const int bpp = header_.bitCount == 2 ? 4 : header_.bitCount;
    std::vector<RGBQUAD> palette;
    if (std::string error = ReadPalette(palette); !error.empty()) return error;
    const uint64_t offset = PixelOffset(PaletteEnd());
    if (IsRunLength(header_)) {
      if (offset > source_.Size()) return "truncated pixel data";
      // The whole stream is checked before the picture is allocated, so a
      // tiny file cannot make us allocate a huge picture it does not fill;
      // an index has checked it already.
      RleStream stream(source_, offset);
      RleState state;
      if (std::string error = index_ ? index_->error : RunRle(stream, state, false); !error.empty()) return error;
      if (!AllocateIndexed(bpp, palette)) return "out of memory";
      for (int64_t y = FirstFileRow(); y < FirstFileRow() + band_.rows; ++y) {
        std::memset(Scanline(y), 0, FreeImage_GetPitch(bitmap_.get()));
      }
      state = index_ ? index_->Before(FirstFileRow()) : RleState();
      return RunRle(stream, state, true);
    }
    if (std::string error = CheckPixelData(offset); !error.empty()) return error;
    if (!AllocateIndexed(bpp, palette)) return "out of memory";
    return ReadRows(offset, header_.bitCount == 2 ? &Decoder::ExpandTwoBitRow : nullptr);
  }

  std::string DecodeRaw(int bpp, unsigned red, unsigned green, unsigned blue) {
    const uint64_t offset = PixelOffset(header_.paletteOffset);
    if (std::string error = CheckPixelData(offset); !error.empty()) return error;
    if (!Allocate(bpp, red, green, blue)) return "out of memory";
    return ReadRows(offset, nullptr);
  }

  bool BitFields() const {
    return header_.compression == kBitFields || header_.compression == kAlphaBitFields;
  }

  // 16 and 32-bit pictures: the layouts FreeImage keeps as they are, and
  // any other bit-field masks unpacked into 24 or 32-bit pixels.
  std::string DecodeDirect() {
    const auto& m = header_.masks;
    if (header_.bitCount == 16) {
      if (!BitFields()) return DecodeRaw(16, FI16_555_RED_MASK, FI16_555_GREEN_MASK, FI16_555_BLUE_MASK);
      const bool is555 = m[0] == FI16_555_RED_MASK && m[1] == FI16_555_GREEN_MASK && m[2] == FI16_555_BLUE_MASK;
      const bool is565 = m[0] == FI16_565_RED_MASK && m[1] == FI16_565_GREEN_MASK && m[2] == FI16_565_BLUE_MASK;
      if ((is555 || is565) && m[3] == 0) return DecodeRaw(16, m[0], m[1], m[2]);
    } else {
      const bool standard = m[0] == FI_RGBA_RED_MASK && m[1] == FI_RGBA_GREEN_MASK &&
                            m[2] == FI_RGBA_BLUE_MASK && (m[3] == 0 || m[3] == FI_RGBA_ALPHA_MASK);
      if (!BitFields() || standard) {
        return DecodeRaw(32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
      }
    }
    if ((m[0] | m[1] | m[2]) == 0) return "empty bit-field masks";
    const uint64_t offset = PixelOffset(header_.paletteOffset);
    if (std::string error = CheckPixelData(offset); !error.empty()) return error;
    const int bpp = m[3] != 0 ? 32 : 24;
    if (!Allocate(bpp, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK)) return "out of memory";
    return ReadRows(offset, &Decoder::UnpackMaskedRow);
  }

  using RowConverter = void (Decoder::*)(const uint8_t* row, BYTE* line) const;

  uint64_t PixelDataSize() const {
    return static_cast<uint64_t>(FileStride()) * static_cast<uint64_t>(header_.height);
  }

  // An uncompressed picture must be whole: a converter must not write half
  // a picture as if it were all there.
  std::string CheckPixelData(uint64_t offset) const {
    if (offset > source_.Size() || PixelDataSize() > source_.Size() - offset) {
      return "truncated pixel data";
    }
    return {};
  }

  std::string ReadRows(uint64_t offset, RowConverter convert) {
    const size_t stride = FileStride();
    const size_t pitch = FreeImage_GetPitch(bitmap_.get());
    const int64_t first = FirstFileRow();
    if (!convert && !header_.topDown && pitch == stride) {
      const uint64_t start = offset + static_cast<uint64_t>(first) * stride;
      const uint64_t length = static_cast<uint64_t>(band_.rows) * stride;
      if (!source_.Read(start, FreeImage_GetBits(bitmap_.get()), length)) return "truncated pixel data";
      return {};
    }
    std::vector<uint8_t> row(stride);
    for (int64_t y = first; y < first + band_.rows; ++y) {
      uint8_t* target = convert ? row.data() : Scanline(y);
      if (!source_.Read(offset + static_cast<uint64_t>(y) * stride, target, stride)) {
        return "truncated pixel data";
      }
      if (convert) (this->*convert)(row.data(), Scanline(y));
    }
    return {};
  }

  void ExpandTwoBitRow(const uint8_t* row, BYTE* line) const {
    std::memset(line, 0, FreeImage_GetPitch(bitmap_.get()));
    for (int x = 0; x < Width(); ++x) {
      const int index = (row[x / 4] >> (6 - 2 * (x % 4))) & 3;
      line[x / 2] |= static_cast<BYTE>(x % 2 == 0 ? index << 4 : index);
    }
  }

  void UnpackMaskedRow(const uint8_t* row, BYTE* line) const {
    const auto& m = header_.masks;
    const Channel red(m[0]), green(m[1]), blue(m[2]), alpha(m[3]);
    const int bytesIn = header_.bitCount / 8;
    const int bytesOut = FreeImage_GetBPP(bitmap_.get()) / 8;
    for (int x = 0; x < Width(); ++x) {
      const uint8_t* p = row + static_cast<size_t>(x) * bytesIn;
      const uint32_t pixel = bytesIn == 2 ? U16(p) : U32(p);
      BYTE* out = line + static_cast<size_t>(x) * bytesOut;
      out[FI_RGBA_BLUE] = blue(pixel);
      out[FI_RGBA_GREEN] = green(pixel);
      out[FI_RGBA_RED] = red(pixel);
      if (bytesOut == 4) out[FI_RGBA_ALPHA] = alpha(pixel);
    }
  }

  void PutIndex(int64_t x, int64_t y, uint8_t index) const {
    // Runs past the picture are clipped, and so are rows outside the band.
    if (x >= header_.width || y < FirstFileRow() || y >= FirstFileRow() + band_.rows) return;
    BYTE* line = Scanline(y);
    if (header_.bitCount == 8) {
      line[x] = index;
    } else {
      BYTE& pair = line[x / 2];
      pair = x % 2 == 0 ? static_cast<BYTE>((pair & 0x0F) | index << 4)
                        : static_cast<BYTE>((pair & 0xF0) | (index & 0x0F));
    }
  }

  // Run-length data: pairs of a count and a value, or an escape (count 0)
  // for end of line (0), end of picture (1), a jump (2) or a literal run.
  // Runs from `state` to the end of the picture; with `write`, only as far
  // as the band, whose pixels it writes. Without, it checks that the stream
  // fills the picture, and notes in `marks` where each step of rows starts.
  std::string RunRle(RleStream& stream, RleState& state, bool write, std::vector<RleState>* marks = nullptr) const {
    const bool four = header_.bitCount == 4;
    // Index `i` of a run whose nibbles (RLE4) or bytes (RLE8) start at `bytes`.
    const auto indexAt = [four](const uint8_t* bytes, unsigned i) -> uint8_t {
      return four ? (i % 2 == 0 ? bytes[i / 2] >> 4 : bytes[i / 2] & 0x0F) : bytes[i];
    };
    const int64_t end = write ? FirstFileRow() + band_.rows : header_.height;
    auto& [pos, x, y] = state;
    while (y < end) {
      while (marks && static_cast<int64_t>(marks->size()) * RleIndex::kRleStep <= y) marks->push_back(state);
      const uint8_t* op = stream.At(pos, 2);
      if (!op) {
        const bool lastRowFull = y == header_.height - 1 && x >= header_.width;
        return lastRowFull ? std::string() : "RLE data ends before the end of the picture";
      }
      const uint8_t count = op[0], value = op[1];
      pos += 2;
      if (count > 0) {
        const uint8_t pair[1] = {value};
        for (unsigned i = 0; write && i < count; ++i) PutIndex(x + i, y, indexAt(pair, four ? i % 2 : 0));
        x += count;
      } else if (value == 0) {
        x = 0, ++y;
      } else if (value == 1) {
        break;
      } else if (value == 2) {
        const uint8_t* jump = stream.At(pos, 2);
        if (!jump) return "RLE data ends inside a jump";
        x += jump[0], y += jump[1];
        pos += 2;
      } else {
        const size_t bytes = four ? (value + 1u) / 2 : value;
        const uint8_t* run = stream.At(pos, bytes);
        if (!run) return "RLE data ends inside a literal run";
        for (unsigned i = 0; write && i < value; ++i) PutIndex(x + i, y, indexAt(run, i));
        x += value;
        pos += (bytes + 1) & ~size_t{1};
      }
    }
    return {};
  }

  const ByteSource& source_;
  const Header& header_;
  RowBand band_;
  const RleIndex* index_;
  Bitmap bitmap_;
};

BmpReadResult Read(const ByteSource& source, const BmpLimits& limits) {
  Header header;
  if (std::string error = ParseHeader(source, limits, header); !error.empty()) {
    return {nullptr, error};
  }
  return Decoder(source, header, {0, header.height}).Decode();
}

// Files up to this size are read with one read into a buffer that serves
// the thread's next files too; larger ones a piece at a time.
constexpr uint64_t kReadWhole = uint64_t{256} << 10;

thread_local std::vector<uint8_t> spareBuffer;


}  // namespace

struct BmpFile::State {
  ~State() {
    if (buffer.capacity() > spareBuffer.capacity()) spareBuffer = std::move(buffer);
  }

  ReadOnlyFile file;
  std::string error;  // why the file cannot be read at all
  std::optional<FileTime> modified;
  std::vector<uint8_t> buffer;
  std::unique_ptr<ByteSource> source;
  Header header;
  bool headerRead = false;
};

namespace {

// Why a file could not be opened, by the errno of its open.
std::string WhyNotOpened(int error) {
  if (error == EISDIR) return std::string(kNoRegularFile);
  // Windows' sharing violation: another program opened it without sharing.
  if (error == EBUSY) return "the file is in use by another program";
  return "cannot open the file";
}

}  // namespace

BmpFile::BmpFile(const std::string& path) : BmpFile(ReadOnlyFile(path), {}) {}

BmpFile::BmpFile(ReadOnlyFile file, std::string error) : state_(std::make_unique<State>()) {
  State& state = *state_;
  state.file = std::move(file);
  if (!state.file.IsOpen()) {
    state.error = error.empty() ? WhyNotOpened(state.file.OpenError()) : std::move(error);
    return;
  }
  const std::optional<FileStatus> status = state.file.Status();
  if (!status || status->kind != FileStatus::Kind::File) {
    state.error = kNoRegularFile;
    return;
  }
  state.modified = status->modified;
  const uint64_t size = status->size;
  if (size <= kReadWhole) {
    state.buffer = std::exchange(spareBuffer, {});
    state.buffer.resize(static_cast<size_t>(size));
    // A file that shrank since it was measured gives what is left.
    const int64_t got = state.file.ReadAt(0, state.buffer.data(), state.buffer.size());
    state.buffer.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
    state.source = std::make_unique<MemorySource>(state.buffer);
  } else {
    state.source = std::make_unique<FileSource>(
        [&opened = state.file](uint64_t offset, void* destination, size_t length) {
          return opened.ReadAt(offset, destination, length) == static_cast<int64_t>(length);
        },
        size);
  }
  const BmpLimits unlimited{UINT64_MAX, 0};
  state.headerRead = ParseHeader(*state.source, unlimited, state.header).empty();
}

BmpFile::BmpFile(BmpFile&&) noexcept = default;
BmpFile& BmpFile::operator=(BmpFile&&) noexcept = default;
BmpFile::~BmpFile() = default;

std::optional<FileTime> BmpFile::Modified() const { return state_->modified; }

std::optional<BmpLayout> BmpFile::Layout() const {
  if (!state_->headerRead) return std::nullopt;
  const Header& header = state_->header;
  return LayoutOf(header);
}

BmpReadResult BmpFile::Read(const BmpLimits& limits) const {
  if (!state_->source) return {nullptr, state_->error};
  return quillmark::Read(*state_->source, limits);
}

ColourProfile BmpFile::Profile() const {
  if (!state_->headerRead || !state_->source) return {};
  return bmp::ReadColourProfile(*state_->source, state_->header);
}

BmpReadResult ReadBmpMemory(std::span<const uint8_t> bytes, const BmpLimits& limits) {
  return Read(MemorySource(bytes), limits);
}

std::unique_ptr<BmpBands> BmpBands::Open(BmpFile file, const BmpLimits& limits, std::string& error) {
  if (!file.Layout()) {
    error = file.Read(limits).error;
    return nullptr;
  }
  error = CheckRunLengthPixels(LayoutOf(file.state_->header), limits);
  if (!error.empty()) return nullptr;
  auto bands = std::unique_ptr<BmpBands>(new BmpBands(std::move(file)));
  const Header& header = bands->file_.state_->header;
  if (IsRunLength(header)) {
    bands->runLengths_ = std::make_unique<RleIndex>(
        Decoder(*bands->file_.state_->source, header, {0, header.height}).IndexRle());
  }
  return bands;
}

BmpBands::BmpBands(BmpFile file) : file_(std::move(file)) {}

BmpBands::~BmpBands() = default;

PictureSize BmpBands::Size() const { return {file_.state_->header.width, file_.state_->header.height}; }

BmpReadResult BmpBands::Read(int64_t top, int64_t rows) const {
  const Header& header = file_.state_->header;
  if (top < 0 || rows <= 0 || top + rows > header.height) return {nullptr, "no such rows"};
  return Decoder(*file_.state_->source, header, {top, rows}, runLengths_.get()).Decode();
}

// A run-length picture's pixels decoded, as an uncompressed file would
// hold them, bottom row first.
struct BmpBands::Decoded {
  ScratchFile file;
  std::unique_ptr<FileSource> source;
  size_t stride = 0;
};

std::string BmpBands::DecodeRunLengths(const std::string& scratchFolder) {
  const Header& header = file_.state_->header;
  auto decoded = std::make_unique<Decoded>();
  if (!decoded->file.Open(scratchFolder)) return "no scratch file for the decoded picture";
  decoded->stride = RowStride(header.width, header.bitCount);
  const int64_t step = std::max<int64_t>(1, (int64_t{4} << 20) / static_cast<int64_t>(decoded->stride));
  for (int64_t top = 0; top < header.height; top += step) {
    const int64_t rows = std::min(step, header.height - top);
    const BmpReadResult band = Read(top, rows);
    if (!band.bitmap) return band.error;
    for (int64_t j = 0; j < rows; ++j) {
      const uint64_t fileRow = static_cast<uint64_t>(header.height - top - rows + j);
      const BYTE* line = FreeImage_GetScanLine(band.bitmap.get(), static_cast<int>(j));
      if (!decoded->file.Write(fileRow * decoded->stride, line, decoded->stride)) {
        return "the decoded picture could not be written";
      }
    }
  }
  const uint64_t size = decoded->stride * static_cast<uint64_t>(header.height);
  decoded->source = std::make_unique<FileSource>(
      [&scratch = decoded->file](uint64_t offset, void* destination, size_t length) {
        return scratch.Read(offset, destination, length);
      },
      size);
  decoded_ = std::move(decoded);
  return {};
}

BmpReadResult BmpBands::ReadColumns(int64_t left, int64_t columns, unsigned threads,
                                    const std::string& scratchFolder) {
  const BmpFile::State& state = *file_.state_;
  const Header& header = state.header;
  if (left < 0 || columns <= 0 || left + columns > header.width) return {nullptr, "no such columns"};
  if (runLengths_ && !decoded_) {
    if (std::string error = DecodeRunLengths(scratchFolder); !error.empty()) return {nullptr, error};
  }
  // Rows of fewer bits a pixel are read from the byte that holds the first
  // column.
  const int64_t perByte = header.bitCount < 8 ? 8 / header.bitCount : 1;
  const int64_t first = left / perByte * perByte;
  Header narrow = header;
  narrow.width = left + columns - first;
  const size_t fileStride = RowStride(header.width, header.bitCount);
  const size_t stride = RowStride(narrow.width, header.bitCount);
  const uint64_t pixelStart = Decoder(*state.source, header, {0, header.height}).PixelStart();
  const size_t skip = static_cast<size_t>(first * header.bitCount / 8);
  ColumnWindow::Rows rows{state.source.get(), pixelStart, fileStride, skip};
  if (decoded_) {
    narrow.compression = kRgb;
    narrow.topDown = false;
    rows = {decoded_->source.get(), 0, decoded_->stride, skip};
  }
  const ColumnWindow window(*state.source, pixelStart, rows, stride, header.height, threads);
  BmpReadResult read = Decoder(window, narrow, {0, header.height}).Decode();
  if (!read.bitmap || first == left) return read;
  const auto from = static_cast<int>(left - first);
  read.bitmap.reset(FreeImage_Copy(read.bitmap.get(), from, 0, from + static_cast<int>(columns),
                                   static_cast<int>(header.height)));
  if (!read.bitmap) read.error = "out of memory";
  return read;
}

BmpReadResult ReadBmpFile(const std::string& path, const BmpLimits& limits) { return BmpFile(path).Read(limits); }

std::string CheckRunLengthPixels(const BmpLayout& layout, const BmpLimits& limits) {
  const uint64_t pixels = static_cast<uint64_t>(layout.size.width) * static_cast<uint64_t>(layout.size.height);
  if (!layout.runLength || limits.maxRunLengthPixels == 0 || pixels <= limits.maxRunLengthPixels) return {};
  return "a run-length encoded picture of " + std::to_string(layout.size.width) + " x " +
         std::to_string(layout.size.height) + " pixels, more than the " + std::to_string(limits.maxRunLengthPixels) +
         " allowed (--max-pixels)";
}

}  // namespace quillmark
