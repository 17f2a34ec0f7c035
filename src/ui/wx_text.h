#pragma once

#include <wx/string.h>

#include <string>
#include <string_view>

#include "platform/text.h"

// Text between the program (UTF-8 bytes) and the toolkit.
namespace quillmark {

// For showing: bytes that are not UTF-8 (a file name, say) show as the
// characters of their values instead of making the whole text vanish.
inline wxString ToWx(std::string_view text) {
  if (IsValidUtf8(text)) return wxString::FromUTF8(text.data(), text.size());
  const std::string shown = Utf16ToUtf8(Utf8ToUtf16(text));
  return wxString::FromUTF8(shown.data(), shown.size());
}

inline std::string FromWx(const wxString& text) { return std::string(text.utf8_str()); }

}  // namespace quillmark
