#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The pictures compiled into the program as PNG files, made at build time
// by the theme painter (data/gfx/).
namespace quillmark {

enum class BuiltinSet { Buttons, Icons, Banner };

struct BuiltinPicture {
  BuiltinSet set;
  std::string_view key;
  std::span<const uint8_t> png;
};

std::span<const BuiltinPicture> BuiltinPictures();

}  // namespace quillmark
