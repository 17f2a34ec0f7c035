#pragma once

#include <string_view>

#include "engine/settings/settings.h"

// How the settings save each output format: the flags of FreeImage's
// writer for every format, and for JPEG, which the engine encodes itself,
// the options its encoder takes.
namespace quillmark {

// How a JPEG output is encoded. A subsampling or encoding of no name
// leaves libjpeg's default (2 x 2 sampling, baseline with its headers).
struct JpegOptions {
  int quality = 75;  // 1 to 100
  ChromaSubsampling subsampling = ChromaSubsampling::None;
  JpegEncoding encoding = JpegEncoding::BaselineStandard;
};

struct SaveOptions {
  int freeImageFlags = 0;  // for FreeImage's writer of the format
  JpegOptions jpeg;        // for JPEG
};

SaveOptions SaveOptionsFor(const Settings& settings, std::string_view extension);

// The JPEG options as the flags of FreeImage's JPEG writer.
int JpegSaveFlags(const JpegOptions& options);

}  // namespace quillmark
