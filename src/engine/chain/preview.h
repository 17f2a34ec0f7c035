#pragma once

#include <cstdint>
#include <string>

#include "engine/formats/bitmap.h"
#include "engine/chain/chain.h"
#include "engine/chain/conversion.h"
#include "engine/settings/edition.h"
#include "engine/formats/format_registry.h"
#include "engine/job/job.h"
#include "engine/job/job_preparation.h"
#include "engine/settings/settings.h"

// One file converted in memory as a job of the window would convert it,
// for a look before the real run: nothing is written, no folder is made,
// the mask numbers of the next run stay as they are.
namespace quillmark {

struct PreviewRequest {
  std::string inputFile;
  std::string relativeFolder;  // below the folder the file was added from
  std::string outputFolder;    // the job's; the input's folder when empty
  std::string conversion;      // output extension; the edition's first when empty
  MaskNumbers masks;           // those the next real run starts from
  unsigned largestSide = 0;    // of the pictures shown; 0: their own size
  // Asked between the steps and before each band: false abandons the
  // preview (a newer one is asked for, or its window closes).
  Checkpoint wanted = {};
};

struct PreviewResult {
  JobCheck failedCheck = JobCheck::Passed;  // the job would not start
  std::string checkSubject;                 // what the failed check names
  std::string error;      // why the file would fail
  Bitmap source;          // the picture as read, fitted to the side shown; none when unreadable
  bool converts = false;  // the conversion would write the file
  uint64_t outputBytes = 0;  // the size of that file
  EncodedPicture output;  // its bytes; only counted for a picture previewed in bands
  // Those bytes decoded (a JPEG), fitted to the side shown; for a picture
  // the conversion takes in bands, the rows the encoder takes, fitted.
  Bitmap after;
  std::string outputPath;
  std::string outputName;  // below the output folder, with its sub-folder
  int outputWidth = 0, outputHeight = 0;
  int outputBitDepth = 0;  // as the written file holds it
  uint64_t sourceBytes = 0;
};

// Runs on any thread; it may load the drawing module. The file is planned,
// converted and named as a run does it (the output is checked against
// `inputs`, which must not change meanwhile); a large output is decoded at
// a fraction of its size, and a picture the conversion takes in bands is
// previewed in bands: both sides are fitted as the rows come, the "after"
// side from the rows the encoder takes, and the JPEG's bytes are counted,
// not kept. The preview then holds what the conversion itself holds.
PreviewResult PreviewConversion(const Settings& settings, const FormatRegistry& registry, const Edition& edition,
                                const PreviewRequest& request, const InputList& inputs = {});

}  // namespace quillmark
