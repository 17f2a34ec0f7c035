/*
 * Makes scratch files on Linux that vanish when their descriptor closes, and reads and writes them
 * at given offsets. The offset goes with the call, so no shared file position is moved. A short
 * count is returned as it is, and a negative one means failure.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/scratch_native.h"

namespace quillmark {

// Where the file system cannot make an unnamed file, a named one taken
// away at once.
intptr_t OpenUnnamed(const std::string& folder) {
  const int descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (descriptor >= 0) return descriptor;
  std::string name = folder + (folder.ends_with('/') ? "" : "/") + ".quillmark-scratch-XXXXXX";
  // mkostemp replaces the X's in `name` itself, so the unlink below gets the real name.
  const int named = mkostemp(name.data(), O_CLOEXEC);
  // The open descriptor keeps the file alive without its name.
  if (named >= 0) unlink(name.c_str());
  return named;
}

std::string TemporaryFolder() {
  const char* temporary = std::getenv("TMPDIR");
  return temporary && *temporary ? temporary : "/tmp";
}

int64_t WriteNativeAt(intptr_t native, uint64_t offset, const void* bytes, size_t length) {
  ssize_t done = 0;
  do {
    done = pwrite(static_cast<int>(native), bytes, length, static_cast<off_t>(offset));
  } while (done < 0 && errno == EINTR);
  // A signal that interrupts the call before any byte moved is no error, so the call is repeated.
  return done;
}

int64_t ReadNativeAt(intptr_t native, uint64_t offset, void* bytes, size_t length) {
  ssize_t done = 0;
  do {
    done = pread(static_cast<int>(native), bytes, length, static_cast<off_t>(offset));
  } while (done < 0 && errno == EINTR);
  return done;
}

}  // namespace quillmark
