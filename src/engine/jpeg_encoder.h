#pragma once

#include "engine/freeimage.h"

#include <optional>
#include <vector>

#include "engine/settings.h"
#include "platform/memory.h"

namespace quillmark {

// The bytes of an encoded picture.
using EncodedBytes = std::vector<char, PictureAllocator<char>>;

// How a JPEG output is encoded. A subsampling or encoding of no name
// leaves libjpeg's default (2 x 2 sampling, baseline with its headers).
struct JpegOptions {
  int quality = 75;  // 1 to 100
  ChromaSubsampling subsampling = ChromaSubsampling::None;
  JpegEncoding encoding = JpegEncoding::BaselineStandard;
};

JpegOptions JpegOptionsOf(const Settings& settings);

// The same options as the flags of FreeImage's JPEG writer.
int JpegSaveFlags(const JpegOptions& options);

// Encodes a 24-bit picture as JPEG straight from its scanlines, giving the
// very bytes FreeImage's JPEG writer gives for the same picture and options
// without its copy and byte swap of every row. Pictures that writer would
// treat otherwise (other depths, metadata, a colour profile or a thumbnail
// to embed) give no value: the caller saves those through FreeImage.
// An encoding error gives no bytes.
std::optional<EncodedBytes> EncodeJpegDirectly(FIBITMAP* picture, const JpegOptions& options);

}  // namespace quillmark
