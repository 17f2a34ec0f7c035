/*
 * Takes one input from its open to its named output, for single files and for the workers of a
 * job. The plan decides between three ways to take the encoded bytes: counted, appended to a
 * spooled file, or gathered in memory. All three run the same chain through a writer callback, so
 * the chain does not know where its bytes go. The result, an EncodedPicture, then waits for a
 * name, which may depend on values the conversion put into the FileValues. Naming therefore comes
 * after converting, except where the name can be told early. Committing the batch is the last
 * step.
 */
#include "engine/chain/conversion.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "engine/job/naming.h"
#include "engine/chain/picture_plan.h"
#include "engine/chain/picture_sink.h"
#include "engine/chain/picture_source.h"
#include "platform/held_folder.h"
#include "platform/path_text.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace quillmark {
namespace {

// The default-made picture is what failure looks like here: its valid_ is false, so callers test
// Valid() before they use it.
EncodedPicture Refused(std::string& error, std::string_view why) {
  error = why;
  return {};
}

// A photo at high quality takes about a quarter of its raw size: the
// reservation spares most of the growing copies.
EncodedBytes ReservedFor(PictureSize size) {
  // Three quarters of a byte a pixel is a quarter of three bytes: 4000 x 3000 reserves 9,000,000
  // bytes, against 36,000,000 raw at 24 bits. The sides are widened before they are multiplied.
  EncodedBytes bytes;
  bytes.reserve(static_cast<size_t>(size.width) * static_cast<size_t>(size.height) * 3 / 4);
  return bytes;
}

// An empty reservedFile reserves nothing. The names are compared as text first, so SameFile is
// asked about the folders only when the names are equal.
bool IsReservedFile(const JobSetup& setup, const std::string& path) {
  return !setup.reservedFile.empty() && FileNamePart(path) == FileNamePart(setup.reservedFile) &&
         SameFile(std::string(FolderPart(path)), std::string(FolderPart(setup.reservedFile)));
}

}  // namespace

bool Append(EncodedBytes& bytes, std::string_view more) {
  try {
    // Grown without a value, then copied at once: the allocator constructs
    // nothing, and an element-wise insert would copy byte by byte.
    const size_t at = bytes.size();
    // When this throws, the vector keeps its old size and contents, so a false result leaves the
    // bytes as they were.
    bytes.resize(at + more.size());
    std::memcpy(bytes.data() + at, more.data(), more.size());
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

EncodedPicture EncodedPicture::InMemory(EncodedBytes bytes) {
  EncodedPicture encoded;
  // Must be read before the move on the next line, which empties `bytes`.
  encoded.size_ = bytes.size();
  encoded.bytes_ = std::move(bytes);
  encoded.valid_ = true;
  return encoded;
}

EncodedPicture EncodedPicture::Spooled(SpooledFile file) {
  EncodedPicture encoded;
  encoded.spool_ = std::move(file);
  // Asked of the member, since `file` has been moved from. A spool that is not open makes an
  // invalid picture.
  encoded.size_ = encoded.spool_.Size();
  encoded.valid_ = encoded.spool_.IsOpen();
  return encoded;
}

// Valid although it holds nothing, so InMemory() is false and SpoolInto turns it down.
EncodedPicture EncodedPicture::Counted(uint64_t bytes) {
  EncodedPicture encoded;
  encoded.size_ = bytes;
  encoded.valid_ = true;
  return encoded;
}

bool EncodedPicture::SpoolInto(const std::string& folder) {
  SpooledFile spool;
  // The steps run in this order and stop at the first that fails. They work on a local spool, so a
  // failure leaves both bytes_ and spool_ untouched.
  if (!InMemory() || !spool.Open(folder) || !spool.Write(Bytes()) || !spool.Finish()) return false;
  spool_ = std::move(spool);
  // Frees the memory: Held() drops to 0 while Size() still tells the full length, and Stage takes
  // the spooled way from now on.
  bytes_ = EncodedBytes();
  return true;
}

bool EncodedPicture::Stage(const std::string& path, FileBatch& batch) {
  if (!valid_) return false;
  // A spooled picture gives its file away here, so it can be staged once.
  return spool_.IsOpen() ? batch.Stage(path, std::move(spool_)) : batch.Stage(path, Bytes());
}

namespace {

// A file below a held folder that could not be opened may lead out of it;
// otherwise the reader tells why from the error of its open.
BmpFile OpenBelow(const HeldFolder& held, const std::string& path) {
  // The folder's part is cut off by its length alone, without a comparison: `path` has to begin
  // with held.Path().
  ReadOnlyFile opened = held.OpenFile(std::string_view(path).substr(held.Path().size()));
  // Read before `opened` is moved into the BmpFile. An error such as ENOENT passes on an empty
  // reason.
  const int error = opened.OpenError();
  const bool outside = !opened.IsOpen() && (error == EXDEV || error == ELOOP);
  return BmpFile(std::move(opened), outside ? std::string(kLeadsOutside) : std::string());
}

}  // namespace

BmpFile OpenInput(const JobSetup& setup, FileValues& file) {
  BmpFile input = setup.heldInputs ? OpenBelow(*setup.heldInputs, file.inputFile) : BmpFile(file.inputFile);
  file.inputModified = input.Modified();
  return input;
}

bool ConvertTo(const ConversionContext& context, FileValues& file, BmpFile& input, const PicturePlan& plan,
               const ByteWriter& writer, std::string& error, const ChainWatch& watch) {
  const JobSetup& setup = context.setup;
  const ColourProfile profile = input.Profile();
  file.colourProfileNote = profile.note;
  // A conversion of the whole picture gets 0 here, so a turn other than 0 already implies bands
  // and can be tested first below.
  const int turn = plan.bands ? SourceQuarterTurn(context.settings) : 0;
  const BandLimits bands = ChainBands(context.settings, setup);
  const std::unique_ptr<PictureSource> source =
      turn ? ReadTurned(input, setup.bmpLimits, bands, turn, context.threads, setup.outputFolder, error)
      : plan.bands ? ReadInBands(input, setup.bmpLimits, bands, error)
                   : ReadWhole(input, setup.bmpLimits, error);
  if (!source) return false;
  const std::unique_ptr<PictureSink> sink = OutputSink(setup, writer, profile.bytes);
  const bool converted = RunChain(context, file, *source, *sink, error, watch);
  // Both values are set on failure too, to false and 0, so nothing from an earlier conversion of
  // the same file stays behind.
  file.colourProfileCarried = converted && sink->CarriesProfile();
  file.writtenBitDepth = converted ? sink->WrittenBitDepth() : 0;
  // Replaces the reader's note only when the input had a profile and the sink did not carry it.
  // Without a profile the note set above stands.
  if (converted && !profile.bytes.empty() && !file.colourProfileCarried) {
    file.colourProfileNote = "left out: the output is grey, or its format holds none";
  }
  return converted;
}

EncodedPicture ConvertForWriting(const ConversionContext& context, FileValues& file, BmpFile& input,
                                 std::string& error) {
  const JobSetup& setup = context.setup;
  const PicturePlan plan = PlanPicture(context.settings, setup, input);
  // Comes before any source is read or spool opened, so a refused file costs no more than its
  // plan.
  if (plan.Refused()) return Refused(error, plan.refusal);
  // Tested before plan.spooled, so a dry run opens no output spool. It still encodes everything,
  // and its count is the real size.
  if (setup.dryRun) {
    uint64_t counted = 0;
    const auto count = [&counted](std::string_view bytes) {
      counted += bytes.size();
      return true;
    };
    return ConvertTo(context, file, input, plan, count, error) ? EncodedPicture::Counted(counted) : EncodedPicture();
  }
  if (plan.spooled) {
    SpooledFile spool;
    // Opened before the conversion, so a folder that takes no file is found out before any picture
    // is decoded.
    if (!spool.Open(setup.outputFolder)) return Refused(error, kNotWritten);
    const auto append = [&spool](std::string_view bytes) { return spool.Append(bytes); };
    const bool encoded = ConvertTo(context, file, input, plan, append, error);
    // Called even when the conversion failed, and its own failure wins: `error` then says
    // kNotWritten, whatever ConvertTo had put there.
    if (!spool.Finish()) return Refused(error, kNotWritten);
    return encoded ? EncodedPicture::Spooled(std::move(spool)) : EncodedPicture();
  }
  EncodedBytes bytes = ReservedFor(plan.output);
  const auto keep = [&bytes](std::string_view more) { return Append(bytes, more); };
  if (!ConvertTo(context, file, input, plan, keep, error)) return {};
  return EncodedPicture::InMemory(std::move(bytes));
}

std::string OutputNameProblem(const JobSetup& setup, const InputList& inputs, const std::string& path) {
  // Inputs are taken only with an accepted extension: no other name needs
  // looking up.
  const std::vector<std::string>& accepted = inputs.acceptedExtensions;
  // Just the path's extension is lowered, so the accepted ones have to be in lower case to match.
  const bool inputName = std::ranges::find(accepted, ToLower(PathExtension(path))) != accepted.end();
  if (inputName && inputs.files.Contains(path)) return "the output would replace an input file";
  if (IsReservedFile(setup, path)) return "the output would replace the run report";
  return {};
}

std::optional<std::string> NameOutput(const ConversionContext& context, const InputList& inputs,
                                      const FileValues& file, std::string& error) {
  // A name that comes out the same whenever it is made may have been made
  // already, as the file was converted.
  const bool planned = !file.outputPath.empty() && NameIsFixed(context.settings);
  // A reused name still goes through OutputNameProblem below; being planned spares the building,
  // not the checks.
  std::optional<std::string> path =
      planned ? file.outputPath : BuildOutputPath(context.settings, context.setup, file, context.masks);
  if (!path) {
    error = "the filename mask leads out of the output folder";
    return std::nullopt;
  }
  std::string problem = OutputNameProblem(context.setup, inputs, *path);
  if (problem.empty()) return path;
  error = std::move(problem);
  return std::nullopt;
}

namespace {

// Whether the job leaves the file alone for the output found under its name.
bool KeepsOutput(const Settings& settings, const JobSetup& setup, const FileValues& file, const std::string& path) {
  if (!setup.skipExisting) return false;
  const std::optional<FileStatus> output = StatusOf(path);
  // A folder or other kind of file under the name is no output to keep; StageConverted reports it
  // as a failure.
  if (!output || output->kind != FileStatus::Kind::File) return false;
  // Without remakeOutdated an existing output is kept whatever its age; with it, only when
  // OutputIsCurrent agrees.
  return !setup.remakeOutdated || OutputIsCurrent(settings, file.inputFile, output->modified);
}

}  // namespace

bool OutputExistsBeforeConversion(const Settings& settings, const JobSetup& setup, FileValues& file) {
  if (!setup.skipExisting || NameNeedsPicture(settings)) return false;
  // The names of a job that skips hold no mask numbers.
  const std::optional<std::string> path = BuildOutputPath(settings, setup, file, MaskNumbers());
  // A mask that leads out of the folder gives false without an error: the file goes on to
  // conversion, and NameOutput reports it there.
  if (!path || !KeepsOutput(settings, setup, file, *path)) return false;
  file.outputPath = *path;
  return true;
}

void MakeOutputSubfolder(const Settings& settings, const JobSetup& setup, const std::string& relativeFolder,
                         std::string& made) {
  // Folders a, a, b, b are made twice in all, but a, b, a three times, as just the last one is
  // remembered. The caller runs this before staging, since ConvertFile makes no folder itself.
  if (!settings.keepSubfolders || relativeFolder.empty() || relativeFolder == made) return;
  EnsureOutputSubfolders(setup.outputFolder, relativeFolder);
  made = relativeFolder;
}

StageResult StageConverted(const ConversionContext& context, const InputList& inputs, FileValues& file,
                           EncodedPicture& encoded, FileBatch& batch, std::string& error) {
  const std::optional<std::string> path = NameOutput(context, inputs, file, error);
  if (!path) return StageResult::Failed;
  file.outputPath = *path;
  const JobSetup& setup = context.setup;
  // Asked here as well, because a name that needs the picture was unknown before, and an output
  // may have appeared during the conversion.
  if (KeepsOutput(context.settings, setup, file, file.outputPath)) return StageResult::Skipped;
  // Only a file is an existing output: a folder or a link to nothing under
  // the name would otherwise count as one, and the output stay missing.
  if (setup.skipExisting && NameTaken(file.outputPath) && !IsFile(file.outputPath)) {
    error = "its output's name is taken by a folder, a link to nothing or another kind of file";
    return StageResult::Failed;
  }
  // Comes after the naming and the existence checks, so a dry run reports the same name problems
  // and skips as a real one. The batch is not touched.
  if (setup.dryRun) return encoded.Valid() ? StageResult::Staged : StageResult::Failed;
  if (encoded.Stage(file.outputPath, batch)) return StageResult::Staged;
  error = kNotWritten;
  return StageResult::Failed;
}

bool ConvertFile(const ConversionContext& context, const InputList& inputs, FileValues& file, std::string& error) {
  BmpFile input = OpenInput(context.setup, file);
  EncodedPicture encoded = ConvertForWriting(context, file, input, error);
  if (!encoded.Valid()) return false;
  // The last look before an output is named: a job stopped during the conversion leaves no new
  // file.
  if (!context.Continues()) {
    error = kAbandoned;
    return false;
  }
  FileBatch batch;
  // Skipped returns false as Failed does, but StageConverted sets no error for it.
  if (StageConverted(context, inputs, file, encoded, batch, error) != StageResult::Staged) return false;
  if (batch.Commit().front()) return true;
  error = kNotWritten;
  return false;
}

}  // namespace quillmark
