#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "engine/settings/edition.h"
#include "engine/formats/format_registry.h"
#include "engine/job/job.h"
#include "engine/settings/settings.h"

// Turning what the user asked for into a job: folders resolved, the
// conversion defaulted, every check of the front end's start in its order,
// the watermark font loaded, and (on request) the debug listing of the
// settings the job uses. Runs on the thread that starts the job, before any
// worker; it reads the file system and may load the drawing module.
namespace quillmark {

// Which front end asks: each checks the job in its own order.
enum class JobOrigin { CommandLine, Window };

// What the user asked for, as the front end was given it.
struct JobRequest {
  JobOrigin origin = JobOrigin::CommandLine;
  std::string input;          // command line: a file, a list file (.txt, .lst) or a folder
  std::string outputFolder;   // command line: empty for the input's folder
  std::string conversion;     // output extension; empty for the edition's first
  bool debug = false;         // list the settings the job uses; write one file at a time
  std::string baseFolder;     // relative command-line folders count from here; ends with "/"
  size_t listedFiles = 0;     // window: the files in its input list
  bool skipExisting = false;  // leave alone the files whose output exists
  bool dryRun = false;        // name every output, write nothing (nor make the output folder)
};

// The checks of a job's start. The command line runs them from InputFile
// to WatermarkImage, then SkipExisting; the window runs EmptyInputList, EmptyOutputFolder,
// OutputFolder, Width, Height, WatermarkFont, EmptyWatermarkImage and
// WatermarkImage. The first that fails ends the preparation.
enum class JobCheck {
  Passed,
  InputFile,            // the input file is missing, no file or empty
  InputFolderOutside,   // the input folder begins with ".."
  InputFolder,          // the input folder does not exist
  EmptyInputList,       // the window's list holds no file
  EmptyOutputFolder,    // the window's output folder is empty
  OutputFolderOutside,  // the output folder begins with ".."
  OutputFolder,         // the output folder is no folder and cannot be made
  Conversion,           // the conversion is no output format of the edition
  BitDepth,             // the bit depth is none the output format allows
  JpgQuality,
  WebpQuality,
  Width,  // resizing to a width of 0
  Height,
  Brightness,
  Contrast,
  Gamma,
  WatermarkFont,        // the text watermark's font does not exist here
  EmptyWatermarkImage,  // the window's picture watermark names no file
  WatermarkImage,       // the picture watermark's file is missing or empty
  SkipExisting,         // outputs to skip, but names or pictures that change from run to run
};

// Where the command line's files come from; the window's are in its list.
enum class InputKind { List, File, ListFile, Folder };

struct JobInput {
  InputKind kind = InputKind::List;
  std::string path;  // the file, the list file, or the folder ending in "/"
};

struct PreparedJob {
  JobCheck failed = JobCheck::Passed;
  // What the failed check's message names: the folder (with its "/"), the
  // conversion, the font, the watermark picture, or what makes the outputs
  // change from run to run.
  std::string subject;
  JobInput input;
  JobSetup setup;  // for a job that passed every check
  // The output folder, when it did not exist and was made with the folders
  // missing above it (in a dry run: would be made); empty otherwise.
  std::string madeOutputFolder;

  bool Ready() const { return failed == JobCheck::Passed; }
};

// What the front ends say of an output folder the preparation made.
inline std::string MadeOutputFolderLine(const std::string& folder) { return "Created the output folder: " + folder; }

// Takes the lines of the debug listing, one at a time.
using LineSink = std::function<void(const std::string& line)>;

// Prepares the job, or says which check failed first. With `request.debug`
// the listing goes to `debugLines` as the checks go, so a failed check's
// message follows the lines of the values before it.
PreparedJob PrepareJob(const Settings& settings, const FormatRegistry& registry,
                       const Edition& edition, const JobRequest& request,
                       const LineSink& debugLines = {});

}  // namespace quillmark
