#pragma once

#include <string>
#include <string_view>

// The product's name and version, and the placeholder filling that every
// message uses.
namespace quillmark {

inline constexpr int kProgramVersion = 290;
inline constexpr std::string_view kProductName = "Quillmark";

// 290 gives "2.9", 291 gives "2.9.1".
std::string VersionText(int version);
// "Quillmark 2.9".
std::string ProductTitle();

// Fills "%s1%" to "%s4%" in that order, found without regard to case. A
// placeholder whose value is empty stays in the text.
std::string FillPlaceholders(std::string_view text, std::string_view s1 = {},
                             std::string_view s2 = {}, std::string_view s3 = {},
                             std::string_view s4 = {});

}  // namespace quillmark
