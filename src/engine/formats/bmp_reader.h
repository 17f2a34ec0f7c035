#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/formats/bitmap.h"
#include "platform/file_status.h"

// Our own BMP reader. It builds the bitmap FreeImage's loader builds for the
// files that loader reads correctly, reads the variants it refuses (V4 and
// V5 headers, OS/2 2.x, RLE with a trailing end-of-line), and refuses
// truncated, impossible or oversized files before allocating anything.
namespace quillmark {

// The default limit of run-length encoded pictures: 16384 x 16384.
inline constexpr uint64_t kRunLengthPixels = uint64_t{1} << 28;

struct BmpLimits {
  // Largest width x height x 4 accepted whole; FreeImage handles up to 2 GiB.
  uint64_t maxDecodedBytes = uint64_t{1} << 31;
  // Most pixels of a run-length encoded picture, whole or in bands (0: no
  // limit). An uncompressed picture is bounded by its file's size; a few
  // bytes of runs may claim billions of pixels.
  uint64_t maxRunLengthPixels = kRunLengthPixels;
};

struct BmpReadResult {
  Bitmap bitmap;      // empty when the file is refused
  std::string error;  // why it was refused, for the debug output
};

// What a BMP's header declares.
struct BmpLayout {
  PictureSize size;
  int bitCount = 0;  // as the file gives it
  bool runLength = false;
};

// Why a picture of that layout is not read within the limits' count of
// run-length encoded pixels; empty when it is.
std::string CheckRunLengthPixels(const BmpLayout& layout, const BmpLimits& limits);

// The largest colour profile a BMP may carry into its output; real ones
// take a few kilobytes.
inline constexpr uint32_t kLargestColourProfile = uint32_t{4} << 20;

// The ICC profile a BMP embeds, when it embeds one that can be carried.
struct ColourProfile {
  std::vector<uint8_t> bytes;  // empty when there is none to carry
  std::string note;            // why a profile the file names is not carried
};

class BmpBands;
struct RleIndex;

inline constexpr std::string_view kNoRegularFile = "not a regular file";

// A BMP file opened once for all a conversion asks of it: its layout, and
// its pixels whole or a band at a time. A small file is read at once.
class BmpFile {
 public:
  explicit BmpFile(const std::string& path);
  // The file opened already; when it is not open, `error` says why, or
  // when empty the error of its open.
  BmpFile(ReadOnlyFile file, std::string error);
  BmpFile(BmpFile&&) noexcept;
  BmpFile& operator=(BmpFile&&) noexcept;
  ~BmpFile();

  // Nothing when the file cannot be read as a BMP.
  std::optional<BmpLayout> Layout() const;
  // When the file opened was last changed; nothing when none was opened.
  std::optional<FileTime> Modified() const;
  BmpReadResult Read(const BmpLimits& limits = {}) const;
  // The profile of a V5 header's embedded colour space, checked: inside
  // the file, within kLargestColourProfile, an ICC profile by its header.
  // A linked profile names a file path, which is never followed.
  ColourProfile Profile() const;

 private:
  friend class BmpBands;
  struct State;
  std::unique_ptr<State> state_;
};

BmpReadResult ReadBmpFile(const std::string& path, const BmpLimits& limits = {});

// A BMP read a band of rows at a time, so that a picture of any size passes
// through a little memory, without the size limit: no band holds the whole
// picture. The rows of a run-length encoded picture are found only by
// reading those before them: its stream is read once when it opens, to note
// where every few rows start.
class BmpBands {
 public:
  // Nothing, with `error` saying why, for a file that is no BMP or a
  // run-length encoded picture beyond the limit.
  static std::unique_ptr<BmpBands> Open(BmpFile file, const BmpLimits& limits, std::string& error);
  ~BmpBands();

  PictureSize Size() const;
  // `rows` rows from row `top` (0 is the top row) as the bitmap the whole
  // reader would make of them: its depth, palette and resolution. Fails as
  // the whole reader would fail on the file, or when the rows are not in
  // the picture.
  BmpReadResult Read(int64_t top, int64_t rows) const;
  // Columns [left, left + columns) of every row, as the bitmap the whole
  // reader would make of them, each row's bytes read where they lie, on up
  // to `threads` threads. A run-length encoded picture is decoded once, the
  // first time, into a scratch file in `scratchFolder`.
  BmpReadResult ReadColumns(int64_t left, int64_t columns, unsigned threads, const std::string& scratchFolder);

 private:
  struct Decoded;
  explicit BmpBands(BmpFile file);
  std::string DecodeRunLengths(const std::string& scratchFolder);
  BmpFile file_;
  std::unique_ptr<RleIndex> runLengths_;  // for a run-length encoded picture
  std::unique_ptr<Decoded> decoded_;      // its pixels, decoded
};

BmpReadResult ReadBmpMemory(std::span<const uint8_t> bytes, const BmpLimits& limits = {});

}  // namespace quillmark
