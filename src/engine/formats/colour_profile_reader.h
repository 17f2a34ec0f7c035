#pragma once

#include "engine/formats/bmp_header.h"
#include "engine/formats/bmp_reader.h"

namespace quillmark::bmp {

// The profile of a V5 header's embedded colour space, checked: inside the
// file, within kLargestColourProfile, an ICC profile by its header. A
// linked profile names a file path, which is never followed.
ColourProfile ReadColourProfile(const ByteSource& source, const Header& header);

}  // namespace quillmark::bmp
