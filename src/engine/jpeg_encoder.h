#pragma once

#include "engine/freeimage.h"

#include <optional>
#include <vector>

#include "platform/memory.h"

namespace quillmark {

// The bytes of an encoded picture.
using EncodedBytes = std::vector<char, PictureAllocator<char>>;

// Encodes a 24-bit picture as JPEG straight from its scanlines, giving the
// very bytes FreeImage's JPEG writer gives for the same picture and flags
// without its copy and byte swap of every row. Pictures that writer would
// treat otherwise (other depths, metadata, a colour profile or a thumbnail
// to embed) give no value: the caller saves those through FreeImage.
// An encoding error gives no bytes.
std::optional<EncodedBytes> EncodeJpegDirectly(FIBITMAP* picture, int flags);

}  // namespace quillmark
