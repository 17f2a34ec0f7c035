#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The pictures compiled into the program as PNG files. Their source is no
// file of the tree: data/gfx/painter.cpp, a program built and run at build
// time, draws them and writes build/generated/builtin_pictures.cpp.
namespace quillmark {

enum class BuiltinSet { Buttons, Icons, Banner };

struct BuiltinPicture {
  BuiltinSet set;
  std::string_view key;
  std::span<const uint8_t> png;
};

std::span<const BuiltinPicture> BuiltinPictures();

}  // namespace quillmark
