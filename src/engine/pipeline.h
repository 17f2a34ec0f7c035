#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/bitmap.h"
#include "engine/format_registry.h"
#include "engine/job.h"
#include "engine/settings.h"

// One picture from input file to output file: load, edit in the fixed
// order, frame and watermark, output bit depth, name and save.
namespace quillmark {

// FreeImage save flags of an output format from the settings.
int SaveFlagsFor(const Settings& settings, std::string_view extension);

// The first depth of the format's list that holds the source depth, else
// the last one.
int AutoBitDepth(const FormatRegistry& registry, std::string_view extension, int sourceDepth);

// Converts the picture to the target depth of the conversion; no picture
// for a depth no conversion makes.
Bitmap ApplyBitDepth(Bitmap picture, int target, std::string_view conversion);

// Called between the steps of a conversion, where a worker may be held still.
using Checkpoint = std::function<void()>;

// The picture work of one file (load to output depth). It reads only its
// arguments and fills the file's source depth, bit depth and output size.
// No picture when the file cannot be read; `error` says why.
Bitmap ProcessPicture(const Settings& settings, const JobSetup& setup,
                      const FormatRegistry& registry, MaskNumbers masks, FileValues& file,
                      std::string& error, const Checkpoint& checkpoint = {});

// Writes the picture through a temporary file in the target folder that
// replaces the target only when the save succeeded, so a failed save never
// destroys an existing file or leaves a broken one.
bool SavePicture(FIBITMAP* picture, int format, const std::string& path, int flags);

// Converts the file; true when the output was written. `error` says why not.
bool ConvertFile(const Settings& settings, const JobSetup& setup, const FormatRegistry& registry,
                 MaskNumbers masks, FileValues& file, std::string& error,
                 const Checkpoint& checkpoint = {});

}  // namespace quillmark
