/*
 * Owns one native scratch file and moves blocks of bytes to and from any offset in it. Open must
 * succeed before Write or Read; both pass through Whole, which repeats the platform's calls until
 * the block is complete.
 */
#include "platform/scratch_file.h"

#include <utility>

#include "platform/scratch_native.h"

namespace quillmark {
namespace {

// The system may move fewer bytes than asked. If 4 of 10 bytes at offset 100 are moved, the next
// call gets offset 104, 4 done and 6 left. A count of 0 is a failure, so reading past the end
// cannot loop for ever.
template <typename Call>
bool Whole(Call call, uint64_t offset, size_t length) {
  for (size_t done = 0; done < length;) {
    const int64_t moved = call(offset + done, done, length - done);
    if (moved <= 0) return false;
    done += static_cast<size_t>(moved);
  }
  return true;
}

}  // namespace

ScratchFile::ScratchFile(ScratchFile&& other) noexcept : native_(std::exchange(other.native_, kNone)) {}

ScratchFile& ScratchFile::operator=(ScratchFile&& other) noexcept {
  // The file held before passes to `other`, whose destructor closes it.
  std::swap(native_, other.native_);
  return *this;
}

ScratchFile::~ScratchFile() {
  if (native_ != kNone) CloseNative(native_);
}

bool ScratchFile::Open(const std::string& folder) {
  // Opening again gives up the earlier file and its bytes.
  if (native_ != kNone) CloseNative(native_);
  native_ = folder.empty() ? kNone : OpenUnnamed(folder);
  if (native_ == kNone) native_ = OpenUnnamed(TemporaryFolder());
  return native_ != kNone;
}

bool ScratchFile::Write(uint64_t offset, const void* bytes, size_t length) const {
  const auto* from = static_cast<const char*>(bytes);
  return Whole([&](uint64_t at, size_t done, size_t left) { return WriteNativeAt(native_, at, from + done, left); },
               offset, length);
}

bool ScratchFile::Read(uint64_t offset, void* bytes, size_t length) const {
  auto* to = static_cast<char*>(bytes);
  return Whole([&](uint64_t at, size_t done, size_t left) { return ReadNativeAt(native_, at, to + done, left); },
               offset, length);
}

}  // namespace quillmark
