/*
 * Makes scratch files on Windows that are deleted with their handle, and reads and writes them at
 * given offsets. One call may move less than asked, and the returned count tells the caller where
 * to go on.
 */
#include <windows.h>

#include <algorithm>
#include <random>

#include "platform/scratch_native.h"
#include "platform/windows_path.h"

namespace quillmark {
namespace {

HANDLE Handle(intptr_t native) { return reinterpret_cast<HANDLE>(native); }

// Windows takes the offset as two halves of 32 bits: 5 GiB is 1 in the high half and 1 GiB in the
// low one.
OVERLAPPED At(uint64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return where;
}

// The calls take a 32-bit length, and a plain cast would turn 4 GiB into 0. At most 1 GiB goes in
// one call, so 3 GiB take at least three.
DWORD Piece(size_t length) { return static_cast<DWORD>(std::min<size_t>(length, DWORD{1} << 30)); }

}  // namespace

// A hidden file of a new name that Windows removes when its handle closes,
// and that no other program may open meanwhile.
intptr_t OpenUnnamed(const std::string& folder) {
  // One generator per thread needs no lock.
  thread_local std::mt19937_64 random{std::random_device{}()};
  const std::string base = folder + (folder.ends_with('/') || folder.ends_with('\\') ? "" : "\\");
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string path = base + ".quillmark-scratch-" + std::to_string(random());
    const HANDLE handle = CreateFileW(WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                                      nullptr);
    if (handle != INVALID_HANDLE_VALUE) return reinterpret_cast<intptr_t>(handle);
    // Only a name already in use is worth another try; a different error, such as a missing
    // folder, ends the search.
    if (GetLastError() != ERROR_FILE_EXISTS) return -1;
  }
  return -1;
}

std::string TemporaryFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  return length == 0 ? std::string() : NarrowText(std::wstring(folder, length));
}

int64_t WriteNativeAt(intptr_t native, uint64_t offset, const void* bytes, size_t length) {
  OVERLAPPED where = At(offset);
  DWORD done = 0;
  // The handle was opened without the overlapped flag, so the call waits until it is done and
  // takes just the offset from `where`.
  return WriteFile(Handle(native), bytes, Piece(length), &done, &where) ? done : -1;
}

int64_t ReadNativeAt(intptr_t native, uint64_t offset, void* bytes, size_t length) {
  OVERLAPPED where = At(offset);
  DWORD done = 0;
  if (ReadFile(Handle(native), bytes, Piece(length), &done, &where)) return done;
  // Reading at the end with an offset given fails with this error; it becomes 0, as end of file is
  // told from a real failure.
  return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

}  // namespace quillmark
