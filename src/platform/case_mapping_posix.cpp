/*
 * Maps ASCII by arithmetic and hands the rest to the C library under a UTF-8 locale of its own, so
 * the process's current locale plays no part.
 */
#include "platform/case_mapping.h"

#include <locale.h>
#include <wctype.h>

namespace quillmark {
namespace {

locale_t Utf8Locale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

}  // namespace

char32_t UpperOf(char32_t code) {
  // Without that locale, characters beyond ASCII come back unchanged.
  if (code < 0x80 || !Utf8Locale()) return (code >= 'a' && code <= 'z') ? code - 32 : code;
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(code), Utf8Locale()));
}

char32_t LowerOf(char32_t code) {
  if (code < 0x80 || !Utf8Locale()) return (code >= 'A' && code <= 'Z') ? code + 32 : code;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(code), Utf8Locale()));
}

}  // namespace quillmark
