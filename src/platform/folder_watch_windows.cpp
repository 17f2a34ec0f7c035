/*
 * Keeps one overlapped request open on the tree's root and turns its answers into FolderEvents.
 * WatchTree opens the folder and makes the first request. Wait waits for its event or for Wake's,
 * passes the records in the buffer to Take, and only then asks again. Take looks up what stands at
 * a name now, because a record does not tell a file from a folder or a link.
 */
#include "platform/folder_watch.h"

#include <windows.h>

#include "platform/file_status.h"
#include "platform/handle_status.h"
#include "platform/path_text.h"
#include "platform/windows_path.h"

// One ReadDirectoryChangesW on the tree's own folder hears the whole tree;
// Windows tells no file's close, so every file written is Changing until it
// has settled, except one renamed into place, which arrived whole.
namespace quillmark {
namespace {

constexpr DWORD kHeard = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
                         FILE_NOTIFY_CHANGE_LAST_WRITE;
// The most a network share passes in one answer.
constexpr DWORD kBufferBytes = 64 * 1024;

}  // namespace

struct FolderWatch::System {
  // `changed` stays set until Wait resets it; `wake` resets itself when a wait takes it, so one
  // Wake ends one Wait.
  System() : changed(CreateEventW(nullptr, TRUE, FALSE, nullptr)), wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~System();

  // Asks for the next changes; false when the system refuses.
  bool Ask();
  void Take(const FILE_NOTIFY_INFORMATION& record, std::vector<FolderEvent>& events) const;

  HANDLE folder = INVALID_HANDLE_VALUE;
  HANDLE changed;
  HANDLE wake;
  OVERLAPPED overlapped{};
  // Whether the last request was accepted: the system may then write into `buffer` and
  // `overlapped`, and `changed` is worth waiting on.
  bool asked = false;
  alignas(DWORD) char buffer[kBufferBytes];
  std::string root;  // ending in a separator
  std::string excluded;
  std::string error;
};

FolderWatch::System::~System() {
  // Cancelling only asks for an end. The blocking GetOverlappedResult waits until the system has
  // let go of the buffer, which is freed right after.
  if (asked && CancelIoEx(folder, &overlapped)) {
    DWORD bytes = 0;
    GetOverlappedResult(folder, &overlapped, &bytes, TRUE);
  }
  if (folder != INVALID_HANDLE_VALUE) CloseHandle(folder);
  CloseHandle(changed);
  CloseHandle(wake);
}

bool FolderWatch::System::Ask() {
  overlapped = {};
  overlapped.hEvent = changed;
  asked = ReadDirectoryChangesW(folder, buffer, sizeof buffer, TRUE, kHeard, nullptr, &overlapped, nullptr) != 0;
  return asked;
}

void FolderWatch::System::Take(const FILE_NOTIFY_INFORMATION& record, std::vector<FolderEvent>& events) const {
  // The name has no ending null and its length is in bytes: 10 bytes are 5 characters.
  const std::wstring name(record.FileName, record.FileNameLength / sizeof(wchar_t));
  const std::string path = root + NarrowText(name);
  // The separator at the end makes the excluded folder itself match, not only what lies below it.
  if (!excluded.empty() && WithSeparator(path).starts_with(excluded)) return;
  const bool arrived = record.Action == FILE_ACTION_ADDED || record.Action == FILE_ACTION_RENAMED_NEW_NAME;
  // A removal and the old name of a rename end here, as nothing is left at that path.
  if (!arrived && record.Action != FILE_ACTION_MODIFIED) return;
  const std::optional<FileStatus> status = NameStatusOf(path);
  // The name may be gone again by the time its record is read.
  if (!status) return;
  switch (status->kind) {
    case FileStatus::Kind::Folder:
      if (arrived) events.push_back({FolderChange::FolderArrived, WithSeparator(path)});
      break;
    case FileStatus::Kind::File:
      events.push_back({record.Action == FILE_ACTION_RENAMED_NEW_NAME ? FolderChange::Written : FolderChange::Changing,
                        path});
      break;
    case FileStatus::Kind::Link:
      if (arrived) events.push_back({FolderChange::Written, path});
      break;
    case FileStatus::Kind::Other:
      break;
  }
}

std::string UnheardFileSystem(const std::string& folder) {
  // Two leading separators are taken for a share without asking; a drive letter mapped to one is
  // found by its drive type.
  if (folder.starts_with("//") || folder.starts_with("\\\\")) return "network";
  wchar_t volume[MAX_PATH + 1] = {};
  if (!GetVolumePathNameW(WidePath(folder).c_str(), volume, MAX_PATH)) return {};
  return GetDriveTypeW(volume) == DRIVE_REMOTE ? "network" : "";
}

// One watch hears the whole tree: the limit of watches never comes near.
FolderWatch::FolderWatch(size_t) : system_(std::make_unique<System>()) {
  if (!system_->changed || !system_->wake) system_->error = "the system gives no events to wait on";
}

FolderWatch::~FolderWatch() = default;

const std::string& FolderWatch::Error() const { return system_->error; }

bool FolderWatch::LimitReached() const { return false; }

bool FolderWatch::WatchTree(const std::string& folder, const std::string& excluded) {
  System& system = *system_;
  system.root = WithSeparator(folder);
  system.excluded = excluded;
  system.folder = CreateFileW(WidePath(folder).c_str(), FILE_LIST_DIRECTORY, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (system.error.empty() && (system.folder == INVALID_HANDLE_VALUE || !system.Ask())) {
    // The tests above stop at the first failure, so this is the code of the call that failed.
    const std::string code = std::to_string(GetLastError());
    system.error = "the changes of " + folder + " cannot be heard (Windows error " + code + ")";
  }
  return system.error.empty();
}

std::vector<FolderEvent> FolderWatch::Wait(int milliseconds) {
  System& system = *system_;
  std::vector<FolderEvent> events;
  const HANDLE waited[] = {system.changed, system.wake};
  // Without an accepted request only `wake` is waited for: one handle, starting at the second.
  const DWORD woke = WaitForMultipleObjects(system.asked ? 2 : 1, system.asked ? waited : waited + 1, FALSE,
                                            static_cast<DWORD>(milliseconds));
  // After a Wake or a timeout the request stays open, and the next Wait takes its answer.
  if (!system.asked || woke != WAIT_OBJECT_0) return events;
  DWORD bytes = 0;
  const bool read = GetOverlappedResult(system.folder, &system.overlapped, &bytes, FALSE) != 0;
  ResetEvent(system.changed);
  if (!read || bytes == 0) {
    // The system's buffer overflowed, or the answer did not fit ours.
    events.push_back({FolderChange::Lost, {}});
  } else {
    for (const char* at = system.buffer;;) {
      const auto& record = *reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at);
      system.Take(record, events);
      if (record.NextEntryOffset == 0) break;
      // The offset counts bytes from the start of this record; 0 marks the last.
      at += record.NextEntryOffset;
    }
  }
  // Asked only after the walk, since a new answer would overwrite the records being read.
  if (!system.Ask()) system.error = "the changes of " + system.root + " can no longer be heard";
  return events;
}

void FolderWatch::Wake() { SetEvent(system_->wake); }

}  // namespace quillmark
