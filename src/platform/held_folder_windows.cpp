#include "platform/held_folder.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>

#include "platform/handle_status.h"
#include "platform/path_text.h"
#include "platform/windows_path.h"

// Windows opens by whole paths: what a path led to is judged on the handle
// it opened, by where the system says that handle's file lies now, which
// must be below where the held folder lies now.
namespace quillmark {
namespace {

HANDLE Handle(intptr_t native) { return reinterpret_cast<HANDLE>(native); }

// Where the open file lies, as the system resolved every link on its way
// ("\\?\C:\..."); empty when it cannot say.
std::wstring FinalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);
  }
}

// A name of the relative path that would leave the folder or stand for it.
bool LeavesFolder(std::string_view relative) {
  size_t start = 0;
  while (start <= relative.size()) {
    const size_t end = std::min(relative.find_first_of(PathSeparators(), start), relative.size());
    const std::string_view name = relative.substr(start, end - start);
    if (name == "." || name == ".." || name.find(':') != std::string_view::npos) return true;
    start = end + 1;
  }
  return !relative.empty() && PathSeparators().find(relative.front()) != std::string_view::npos;
}

}  // namespace

std::unique_ptr<HeldFolder> HeldFolder::Open(const std::string& path) {
  const HANDLE handle = CreateFileW(WidePath(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, kShareAll,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const std::optional<FileStatus> status = StatusOfHandle(handle);
  if (!status || status->kind != FileStatus::Kind::Folder) {
    CloseHandle(handle);
    return nullptr;
  }
  const std::string folder = WithSeparator(path);
  return std::unique_ptr<HeldFolder>(
      new HeldFolder(reinterpret_cast<intptr_t>(handle), folder, status->device, status->id));
}

HeldFolder::~HeldFolder() { CloseHandle(Handle(native_)); }

bool HeldFolder::StillThere() const {
  const std::optional<FileStatus> status = StatusOf(path_);
  return status && status->kind == FileStatus::Kind::Folder && status->device == device_ && status->id == inode_;
}

namespace {

// The handle when its file lies below the folder's (or is the folder,
// when `orSame`); closed and invalid otherwise.
HANDLE BelowOnly(HANDLE folder, HANDLE opened, bool orSame = false) {
  if (opened == INVALID_HANDLE_VALUE) {
    KeepError();
    return opened;
  }
  const std::wstring root = FinalPath(folder);
  const std::wstring found = FinalPath(opened);
  const bool below = found.size() > root.size() + 1 && found.starts_with(root) && found[root.size()] == L'\\';
  if (!root.empty() && (below || (orSame && found == root))) return opened;
  CloseHandle(opened);
  errno = EXDEV;
  return INVALID_HANDLE_VALUE;
}

HANDLE OpenBelow(intptr_t folder, const std::string& path, std::string_view relative, DWORD access, DWORD flags) {
  if (LeavesFolder(relative)) {
    errno = EXDEV;
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE opened = CreateFileW(WidePath(path + std::string(relative)).c_str(), access, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
  return BelowOnly(Handle(folder), opened);
}

}  // namespace

// A file not opened keeps the errno of why not, as the reader tells it.
ReadOnlyFile HeldFolder::OpenFile(std::string_view relative) const {
  HANDLE opened = OpenBelow(native_, path_, relative, GENERIC_READ, 0);
  const std::optional<FileStatus> status =
      opened == INVALID_HANDLE_VALUE ? std::nullopt : StatusOfHandle(opened);
  if (opened != INVALID_HANDLE_VALUE && (!status || status->kind != FileStatus::Kind::File)) {
    CloseHandle(opened);
    opened = INVALID_HANDLE_VALUE;
    errno = EISDIR;
  }
  return ReadOnlyFile::Adopting(reinterpret_cast<intptr_t>(opened));
}

std::optional<FileStatus> HeldFolder::Status(std::string_view relative) const {
  const HANDLE opened = OpenBelow(native_, path_, relative, FILE_READ_ATTRIBUTES, FILE_FLAG_OPEN_REPARSE_POINT);
  if (opened == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<FileStatus> status = StatusOfHandle(opened);
  CloseHandle(opened);
  return status;
}

namespace {

// The entries of the open folder, each with its status (its own link not
// followed), read from the handle itself.
std::vector<HeldEntry> ListHandle(HANDLE folder, uint64_t device) {
  std::vector<HeldEntry> entries;
  alignas(FILE_ID_BOTH_DIR_INFO) char buffer[64 * 1024];
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(folder, kind, buffer, sizeof buffer)) {
    kind = FileIdBothDirectoryInfo;
    for (const char* at = buffer;;) {
      const auto& info = *reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      const std::wstring name(info.FileName, info.FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") {
        const FILETIME written{info.LastWriteTime.LowPart, static_cast<DWORD>(info.LastWriteTime.HighPart)};
      entries.push_back({NarrowText(name),
                         {KindOfAttributes(info.FileAttributes), device, static_cast<uint64_t>(info.FileId.QuadPart),
                          static_cast<uint64_t>(info.EndOfFile.QuadPart), FromFileTime(written)}});
      }
      if (info.NextEntryOffset == 0) break;
      at += info.NextEntryOffset;
    }
  }
  return entries;
}

}  // namespace

std::vector<HeldEntry> HeldFolder::ListWithStatus(std::string_view relative, unsigned) const {
  // A listing of its own, not the held handle's: listings of one handle
  // share their place.
  const HANDLE opened =
      relative.empty() ? BelowOnly(Handle(native_),
                                   CreateFileW(WidePath(path_).c_str(), FILE_LIST_DIRECTORY, kShareAll, nullptr,
                                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                                   true)
                       : OpenBelow(native_, path_, relative, FILE_LIST_DIRECTORY, FILE_FLAG_OPEN_REPARSE_POINT);
  if (opened == INVALID_HANDLE_VALUE) return {};
  const std::optional<FileStatus> status = StatusOfHandle(opened);
  std::vector<HeldEntry> entries;
  if (status && status->kind == FileStatus::Kind::Folder) entries = ListHandle(opened, status->device);
  CloseHandle(opened);
  std::unordered_map<std::string, size_t> where;
  std::vector<FolderEntry> order;
  for (size_t i = 0; i < entries.size(); ++i) {
    where.emplace(entries[i].name, i);
    order.push_back({entries[i].name, true});
  }
  std::vector<HeldEntry> sorted;
  for (const FolderEntry& entry : InWindowsOrder(std::move(order))) {
    sorted.push_back(std::move(entries[where[entry.name]]));
  }
  return sorted;
}

std::vector<FolderEntry> HeldFolder::List(std::string_view relative) const {
  std::vector<FolderEntry> entries;
  for (HeldEntry& entry : ListWithStatus(relative, 1)) {
    entries.push_back({std::move(entry.name), entry.status.kind != FileStatus::Kind::File});
  }
  return entries;
}

}  // namespace quillmark
