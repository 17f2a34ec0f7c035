#pragma once

#include <FreeImage.h>

#include <memory>

// The owning handle of a FreeImage bitmap: whoever holds it releases it.
namespace quillmark {

struct BitmapDeleter {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};

using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

}  // namespace quillmark
