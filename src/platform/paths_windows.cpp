/*
 * Asks Windows through its wide-character calls and returns narrow text. PlainPath takes the
 * long-path prefix off what the system reports for the program, the current folder and resolved
 * names. Where the length of an answer is unknown, the code asks for it first or grows the buffer
 * until the answer fits.
 */
#include "platform/paths.h"

#include <shlobj.h>
#include <windows.h>

#include <vector>

#include "platform/windows_path.h"

namespace quillmark {
namespace {

// A path Windows gave, without the prefix of long paths.
std::string PlainPath(std::wstring path) {
  // This form comes first because it begins with the shorter prefix too: `\\?\UNC\server\share`
  // becomes `\\server\share`, while the next test alone would leave `UNC\server\share`.
  if (path.starts_with(L"\\\\?\\UNC\\")) path = L"\\\\" + path.substr(8);
  if (path.starts_with(L"\\\\?\\")) path = path.substr(4);
  return NarrowText(path);
}

}  // namespace

std::string ExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  while (true) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A length equal to the buffer's size means the path was cut short, so the buffer doubles and
    // the call is repeated.
    if (length < buffer.size()) return PlainPath(std::wstring(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

std::string RelativePathBase() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  std::wstring folder(length, L'\0');
  // The first call counts the terminating null and the second does not: `C:\pics` needs 8 and
  // returns 7. Any other result, as when the folder changed in between, counts as a failure.
  if (length == 0 || GetCurrentDirectoryW(length, folder.data()) != length - 1) return {};
  folder.resize(length - 1);
  if (!folder.ends_with(L'\\')) folder += L'\\';
  return PlainPath(folder);
}

std::string ApplicationDataFolder() {
  PWSTR path = nullptr;
  std::string folder;
  if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &path) == S_OK) folder = NarrowText(path);
  // The system's text must be released whether or not the call succeeded; a null pointer is
  // accepted.
  CoTaskMemFree(path);
  return folder;
}

std::string CanonicalPath(const std::string& path) {
  // Opening a folder needs the backup flag. Asking for attributes alone and sharing everything
  // lets this work on files that others have open.
  const HANDLE handle = CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return path;
  std::wstring resolved(GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED), L'\0');
  const DWORD length = GetFinalPathNameByHandleW(handle, resolved.data(), static_cast<DWORD>(resolved.size()),
                                                 FILE_NAME_NORMALIZED);
  CloseHandle(handle);
  // On success the length leaves out the null and so is smaller than the buffer; a buffer too
  // small returns the size needed instead. If the first call failed, the buffer is empty and this
  // test catches that as well.
  if (length == 0 || length >= resolved.size()) return path;
  resolved.resize(length);
  return PlainPath(resolved);
}

bool CreateFolder(const std::string& path) { return CreateDirectoryW(WidePath(path).c_str(), nullptr) != 0; }

// Windows gives a new folder the rights of the one it is made in.
bool CreateFolderWithMode(const std::string& path, unsigned) { return CreateFolder(path); }

}  // namespace quillmark
