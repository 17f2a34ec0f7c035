#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/held_temporary.h"
#include "platform/parallel.h"
#include "platform/windows_path.h"

namespace quillmark {
namespace {

HANDLE Handle(intptr_t file) { return reinterpret_cast<HANDLE>(file); }

// Held with no sharing but for renaming: no other program writes it, and
// a sweep that would take it finds it held. The write-through rename is
// the writer's own.
constexpr DWORD kHeldSharing = FILE_SHARE_READ | FILE_SHARE_DELETE;

}  // namespace

intptr_t CreateHeldTemporary(const std::string& folder, std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = folder + TemporaryName();
    const HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE | DELETE, kHeldSharing, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return reinterpret_cast<intptr_t>(file);
    if (GetLastError() != ERROR_FILE_EXISTS) return kNoFile;
  }
  return kNoFile;
}

// A rename that fails when the name is taken: no other file is replaced.
bool MoveHeldTemporary(const std::string& folder, std::string& path, intptr_t) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string moved = folder + TemporaryName();
    if (MoveFileExW(WidePath(path).c_str(), WidePath(moved).c_str(), MOVEFILE_COPY_ALLOWED)) {
      path = moved;
      return true;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

void DiscardTemporary(const std::string& path, intptr_t file) {
  CloseHandle(Handle(file));
  DeleteFileW(WidePath(path).c_str());
}

bool WriteAllTo(intptr_t file, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto piece = static_cast<DWORD>(std::min<size_t>(bytes.size(), DWORD{1} << 30));
    DWORD written = 0;
    if (!WriteFile(Handle(file), bytes.data(), piece, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// Windows has no call that starts the writing without waiting for it.
void StartWriting(intptr_t, uint64_t, uint64_t, uint64_t) {}

bool SettleFile(intptr_t file) { return FlushFileBuffers(Handle(file)) != 0; }

// Each file flushed, side by side: Windows flushes no volume for a user.
bool FlushFiles(const std::vector<intptr_t>& files, const std::vector<std::string>&, unsigned threads) {
  std::vector<char> each(files.size());
  ParallelFor(files.size(), threads, [&](size_t i) { each[i] = SettleFile(files[i]); });
  return std::ranges::all_of(each, [](char done) { return done != 0; });
}

// A read-only file is one its owner could not write.
bool MayReplace(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0 ||
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A temporary file that can be opened with no sharing at all is held by no
// writer; opened so, it is removed once closed. A link of such a name is
// removed itself, never what it leads to.
void SweepTemporaries(const std::string& folder) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(WidePath(folder + ".quillmark-*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = NarrowText(found.cFileName);
    if (!IsTemporaryName(name) || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    const HANDLE stale = CreateFileW(WidePath(folder + name).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (stale != INVALID_HANDLE_VALUE) CloseHandle(stale);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

intptr_t OpenAppending(const std::string& path) {
  const HANDLE file = CreateFileW(WidePath(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kNoFile;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    CloseHandle(file);
    return kNoFile;
  }
  return reinterpret_cast<intptr_t>(file);
}

// The held file is renamed by its path while its writer holds it (it
// shares the right to rename), through to the disk; a read-only file is
// not replaced.
bool Placer::Place(const std::string& temporary, const std::string& path, intptr_t) {
  return MayReplace(path) && MoveFileExW(WidePath(temporary).c_str(), WidePath(path).c_str(),
                                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace quillmark
