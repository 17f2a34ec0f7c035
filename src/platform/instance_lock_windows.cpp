#include "platform/instance_lock.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/text.h"

namespace quillmark {
namespace {

constexpr DWORD kHolderBytes = 1024;

// An object's name, in UTF-16 as it stands: no path.
std::wstring Wide(const std::string& text) {
  const std::u16string units = Utf8ToUtf16(text);
  return {units.begin(), units.end()};
}

// The holder's line, in memory named after the lock, for a second start
// to read.
HANDLE ShareHolderLine(const std::string& name, const std::string& line) {
  const HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kHolderBytes,
                                            Wide("Local\\" + name + " holder").c_str());
  if (!mapping) return nullptr;
  if (void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, kHolderBytes)) {
    std::memcpy(view, line.data(), std::min<size_t>(line.size(), kHolderBytes - 1));
    UnmapViewOfFile(view);
  }
  return mapping;
}

std::string ReadHolderLine(const std::string& name) {
  const HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, Wide("Local\\" + name + " holder").c_str());
  if (!mapping) return {};
  std::string line;
  if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kHolderBytes)) {
    const auto* text = static_cast<const char*>(view);
    line.assign(text, strnlen(text, kHolderBytes));
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
  return line;
}

}  // namespace

struct InstanceLock::Held {
  HANDLE mutex;
  HANDLE holderLine;  // null when the holder left none
};

InstanceLock::InstanceLock(std::unique_ptr<Held> held) : held_(std::move(held)) {}

InstanceLock::~InstanceLock() {
  if (held_->holderLine) CloseHandle(held_->holderLine);
  ReleaseMutex(held_->mutex);
  CloseHandle(held_->mutex);
}

// A mutex of the user's session (Local\), owned by the process that made
// it: one that already stands there is another instance's.
InstanceLockResult EnsureSingleInstance(std::string_view name, InstanceHolder holder) {
  std::string lockName(name);
  for (char& c : lockName) {
    if (c == '\\') c = '-';
  }
  const std::string where = "Local\\" + lockName;
  const HANDLE mutex = CreateMutexW(nullptr, TRUE, Wide(where).c_str());
  if (!mutex) return {nullptr, false, "the lock " + where + " cannot be made"};
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    std::string held = ReadHolderLine(lockName);
    return {nullptr, true, held.empty() ? HeldElsewhereLine(where) : held};
  }
  const HANDLE line =
      holder.who.empty() ? nullptr : ShareHolderLine(lockName, HolderLine(where, holder, GetCurrentProcessId()));
  return {std::make_unique<InstanceLock>(std::make_unique<InstanceLock::Held>(mutex, line)), false, {}};
}

// Named objects need no folder on Windows.
std::string InstanceLockFolder() { return {}; }

}  // namespace quillmark
