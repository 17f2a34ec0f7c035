#pragma once

// Upper and lower case of one character, as the system maps it: the
// simple case mappings of Unicode (Windows' CharUpperW and CharLowerW), not
// ASCII alone. For the platform layer's text functions.
namespace quillmark {

char32_t UpperOf(char32_t code);
char32_t LowerOf(char32_t code);

}  // namespace quillmark
