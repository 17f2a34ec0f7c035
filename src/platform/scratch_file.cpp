#include "platform/scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace quillmark {
namespace {

// An unnamed file in the folder; where the file system cannot make one, a
// named one taken away at once.
int OpenUnnamed(const std::string& folder) {
  const int descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (descriptor >= 0) return descriptor;
  std::string name = folder + (folder.ends_with('/') ? "" : "/") + ".quillmark-scratch-XXXXXX";
  const int named = mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) unlink(name.c_str());
  return named;
}

template <typename Call>
bool Whole(Call call, uint64_t offset, size_t length) {
  while (length > 0) {
    const ssize_t done = call(offset, length);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    offset += static_cast<uint64_t>(done);
    length -= static_cast<size_t>(done);
  }
  return true;
}

}  // namespace

ScratchFile::ScratchFile(ScratchFile&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

ScratchFile& ScratchFile::operator=(ScratchFile&& other) noexcept {
  std::swap(descriptor_, other.descriptor_);
  return *this;
}

ScratchFile::~ScratchFile() {
  if (descriptor_ >= 0) close(descriptor_);
}

bool ScratchFile::Open(const std::string& folder) {
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = folder.empty() ? -1 : OpenUnnamed(folder);
  if (descriptor_ < 0) {
    const char* temporary = std::getenv("TMPDIR");
    descriptor_ = OpenUnnamed(temporary && *temporary ? temporary : "/tmp");
  }
  return descriptor_ >= 0;
}

bool ScratchFile::Write(uint64_t offset, const void* bytes, size_t length) const {
  const auto* from = static_cast<const char*>(bytes);
  const uint64_t start = offset;
  return Whole(
      [&](uint64_t at, size_t left) {
        return pwrite(descriptor_, from + (at - start), left, static_cast<off_t>(at));
      },
      offset, length);
}

bool ScratchFile::Read(uint64_t offset, void* bytes, size_t length) const {
  auto* to = static_cast<char*>(bytes);
  const uint64_t start = offset;
  return Whole([&](uint64_t at, size_t left) { return pread(descriptor_, to + (at - start), left, static_cast<off_t>(at)); },
               offset, length);
}

}  // namespace quillmark
