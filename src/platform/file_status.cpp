/*
 * Moves one native file between owners and closes it exactly once, through the CloseNative that
 * each platform supplies.
 */
#include "platform/file_status.h"

#include <cerrno>
#include <utility>

#include "platform/native_file.h"

namespace quillmark {

ReadOnlyFile ReadOnlyFile::Adopting(intptr_t native) {
  ReadOnlyFile file;
  file.native_ = native;
  // Valid only while errno still holds the failed open's reason, so adopt before any other call.
  if (native == kNone) file.openError_ = errno;
  return file;
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : native_(std::exchange(other.native_, kNone)), openError_(other.openError_) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) CloseNative(native_);
    native_ = std::exchange(other.native_, kNone);
    openError_ = other.openError_;
  }
  return *this;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (IsOpen()) CloseNative(native_);
}

}  // namespace quillmark
