#include "platform/windows_path.h"

#include <windows.h>

#include <algorithm>

#include "platform/text.h"

namespace quillmark {

std::wstring WidePath(const std::string& path) {
  const std::u16string units = Utf8ToUtf16(path);
  std::wstring wide(units.begin(), units.end());
  std::ranges::replace(wide, L'/', L'\\');
  if (wide.size() < MAX_PATH || wide.starts_with(L"\\\\?\\")) return wide;
  if (wide.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + wide.substr(2);
  const bool drive = wide.size() > 2 && wide[1] == L':' && wide[2] == L'\\';
  return drive ? L"\\\\?\\" + wide : wide;
}

std::string NarrowText(const std::wstring& text) {
  return Utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

}  // namespace quillmark
