/*
 * Turns the version number into dotted text and fills the numbered placeholders of a message.
 */
#include "engine/settings/product.h"

#include "platform/text.h"

namespace quillmark {

std::string VersionText(int version) {
  const std::string digits = std::to_string(version);
  // A number without exactly three digits comes back undotted: 1000 gives "1000".
  if (digits.size() != 3) return digits;
  std::string text = {digits[0], '.', digits[1]};
  if (digits[2] != '0') text += {'.', digits[2]};
  return text;
}

std::string ProductTitle() { return std::string(kProductName) + " " + VersionText(kProgramVersion); }

std::string FillPlaceholders(std::string_view text, std::string_view s1, std::string_view s2,
                             std::string_view s3, std::string_view s4) {
  std::string filled(text);
  const std::string_view values[] = {s1, s2, s3, s4};
  for (size_t i = 0; i < 4; ++i) {
    if (values[i].empty()) continue;
    // Works on the result so far: a "%s2%" brought in by s1 is then filled with s2.
    filled = ReplaceIgnoreCase(filled, "%s" + std::to_string(i + 1) + "%", values[i]);
  }
  return filled;
}

}  // namespace quillmark
