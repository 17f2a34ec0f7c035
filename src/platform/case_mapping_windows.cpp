#include "platform/case_mapping.h"

#include <windows.h>

namespace quillmark {
namespace {

// Windows maps UTF-16 code units: a character beyond them keeps its case.
char32_t Mapped(char32_t code, DWORD (*map)(LPWSTR, DWORD)) {
  if (code >= 0x10000 || (code >= 0xD800 && code < 0xE000)) return code;
  WCHAR unit = static_cast<WCHAR>(code);
  map(&unit, 1);
  return unit;
}

}  // namespace

char32_t UpperOf(char32_t code) { return Mapped(code, CharUpperBuffW); }
char32_t LowerOf(char32_t code) { return Mapped(code, CharLowerBuffW); }

}  // namespace quillmark
