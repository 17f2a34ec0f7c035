/*
 * Takes one command-line job from its checks to its last printed line and sums it up as a
 * RunOutcome. RunCommandLineJob hands a watch over to RunWatchJob; for other jobs a CommandLineRun
 * prepares the job, places the report, imports the inputs, converts them and prints the totals.
 * File events pass along a chain of live line, report, planned lines and debug or silent lines,
 * where the optional links may be absent. A stop can arrive from another thread, so the run keeps
 * an atomic flag of its own beside the shared progress.
 */
#include "cli/run.h"

#include <atomic>
#include <cstdio>
#include <optional>
#include <string_view>

#include "cli/report.h"
#include "cli/terminal_progress.h"
#include "cli/watch.h"
#include "engine/job/input_files.h"
#include "engine/job/job_events.h"
#include "engine/job/job_runner.h"
#include "engine/settings/product.h"
#include "engine/formats/signatures.h"
#include "platform/console.h"
#include "platform/drawing.h"
#include "platform/paths.h"
#include "platform/signals.h"
#include "platform/worker_thread.h"

namespace quillmark {
namespace {

// The error line of each check a command-line job makes, after "Error: ";
// "%s1%" is what the check names.
struct CheckLine {
  JobCheck check;
  std::string_view line;
};

// JobErrorLine takes the first entry whose check failed, and a check without an entry gets the
// general "Invalid job" line. The subject fills the placeholder: with "png" the bit depth line
// reads "Invalid png-bpp value".
constexpr CheckLine kCheckLines[] = {
    {JobCheck::InputFile, "Invalid input file"},
    {JobCheck::InputFolderOutside, "Incorrect input folder"},
    {JobCheck::InputFolder, "Invalid input folder"},
    {JobCheck::OutputFolderOutside, "Incorrect output folder"},
    {JobCheck::OutputFolder, "Invalid output folder"},
    {JobCheck::Conversion, "Invalid conversion type"},
    {JobCheck::BitDepth, "Invalid %s1%-bpp value"},
    {JobCheck::JpgQuality, "Invalid jpg-quality value"},
    {JobCheck::WebpQuality, "Invalid webp-quality value"},
    {JobCheck::Width, "Invalid width value"},
    {JobCheck::Height, "Invalid height value"},
    {JobCheck::Brightness, "Invalid brightness value"},
    {JobCheck::Contrast, "Invalid contrast value"},
    {JobCheck::Gamma, "Invalid gamma value"},
    {JobCheck::WatermarkFont, "Invalid watermark font"},
    {JobCheck::WatermarkImage, "Invalid watermark image"},
    {JobCheck::SkipExisting, "--skip-existing needs outputs that come out the same in every run, but %s1%"},
};


// The per-file lines of debug mode.
class DebugLines : public JobEvents {
 public:
  void EntryLimitReached(size_t limit) override {
    PrintLine("Import limit reached: no more than " + std::to_string(limit) + " files and folders are read");
  }
  void FileStarted(int32_t /*index*/, const std::string& path) override {
    PrintLine("Processing: " + path);
    PrintLine("File Format: " + IdentifyFileType(path));
  }
  // The carried flag and the note are looked at separately, so one file can get both colour
  // profile lines.
  void FileDone(const FileOutcome& outcome) override {
    if (outcome.written) {
      PrintLine("[OK] Saving As: " + outcome.file.outputPath);
      if (outcome.file.colourProfileCarried) PrintLine("Colour profile: carried");
      if (!outcome.file.colourProfileNote.empty()) PrintLine("Colour profile: " + outcome.file.colourProfileNote);
      return;
    }
    if (outcome.skipped) {
      PrintLine("[SKIPPED] Output exists: " + outcome.file.outputPath);
      return;
    }
    PrintLine("[ERROR] Unable to convert the file!");
    PrintLine("Reason: " + outcome.reason);
  }
};

// The lines of a dry run: every output a run would write, marked where it
// would replace a file that exists or the output of an earlier input.
class PlannedLines : public ForwardingEvents {
 public:
  using ForwardingEvents::ForwardingEvents;

  // The event is passed on first, so in debug mode a file's debug lines come before its planned
  // line.
  void FileDone(const FileOutcome& outcome) override {
    ForwardingEvents::FileDone(outcome);
    const FileValues& file = outcome.file;
    if (outcome.skipped) {
      PrintLine("Would skip: " + file.inputFile + " -> " + file.outputPath + " (" + outcome.reason + ")");
    } else if (!outcome.written) {
      PrintLine("Would fail: " + file.inputFile + " (" + outcome.reason + ")");
    } else {
      const std::string mark = outcome.collision.empty() ? std::string() : " [" + outcome.collision + "]";
      PrintLine("Would write: " + file.inputFile + " -> " + file.outputPath + mark);
    }
  }
};

// The run of one command-line job.
class CommandLineRun {
 public:
  // The settings, job, registry, edition, catalogue and request are kept as references and must
  // outlive the run; what is needed from the flags is copied.
  CommandLineRun(const Settings& settings, JobState& job, const FormatRegistry& registry,
                 const Edition& edition, const TextCatalogue& catalogue, const JobRequest& request,
                 const RunFlags& flags)
      : settings_(settings), job_(job), registry_(registry), edition_(edition),
        catalogue_(catalogue), request_(request), quiet_(flags.quiet), shard_(flags.shard),
        dryRun_(request.dryRun) {
    // Made in the body, not in the initialiser list, because Printed() uses the line objects and
    // planned_, which must be constructed by then.
    if (!flags.report.empty()) report_.emplace(Printed(), flags.report, request.dryRun);
  }

  // Writes the run report, if one was asked for; false when it cannot be.
  bool FinishReport() { return !report_ || report_->Finish(); }

  // The order of the steps matters. The report is placed before the import, so that a job whose
  // report has nowhere to go ends early, and it is compared with the inputs again once the import
  // has found them. Failed preparation and both report problems give NotStarted, which also keeps
  // the caller from committing the report.
  RunOutcome Run() {
    Status("General", "Preparing");
    const PreparedJob prepared = PrepareJob(settings_, registry_, edition_, request_,
                                            [](const std::string& line) { PrintLine(line); });
    if (!prepared.Ready()) {
      PrintLine(JobErrorLine(prepared));
      return RunOutcome::NotStarted;
    }
    SayMadeOutputFolder(prepared.madeOutputFolder);
    JobSetup setup = prepared.setup;
    if (report_ && !PrepareReport(setup)) return RunOutcome::NotStarted;
    const int added = Import(prepared.input);
    // A stop during the import ends the run here, even when some files were already collected.
    if (stopped_) {
      PrintLine(Catalogue("Msg", "Conversion is not complete"));
      return RunOutcome::Stopped;
    }
    Status("Msg", "Import complete", std::to_string(added));
    // Finding no files counts as Done, not as a failure, so a report that was asked for is still
    // committed, without any lines.
    if (added == 0) {
      PrintLine(Catalogue("Msg", "Conversion is not complete"));
      PrintLine(Catalogue("Msg", "Empty input files"));
      return RunOutcome::Done;
    }
    if (report_ && !ReportFits(ReportInputProblem(report_->Path(), job_.inputs))) return RunOutcome::NotStarted;
    Status("General", "Converting");
    const int converted = Convert(setup);
    const int skipped = progress_.skipped;
    const bool done = converted + skipped == added;
    // Done is decided first, so a run whose files were all handled returns it even if a stop was
    // asked for. With 10 files added, 7 converted and 2 skipped, the sum is 9: Stopped after a
    // stop request, otherwise Incomplete.
    const RunOutcome outcome = done ? RunOutcome::Done : stopped_ ? RunOutcome::Stopped : RunOutcome::Incomplete;
    if (dryRun_) {
      PrintLine("Files that would be converted: " + std::to_string(converted) + " of " + std::to_string(added));
      PrintSkipped(skipped);
      return outcome;
    }
    if (converted + skipped == 0 || stopped_) {
      PrintLine(Catalogue("Msg", "Conversion is not complete"));
      return outcome;
    }
    Status("Msg", "Conversion complete");
    Status("Msg", "Files converted", std::to_string(converted), std::to_string(added));
    if (!quiet_) PrintSkipped(skipped);
    return outcome;
  }

  // Asks the run to end: the worker finishes the files in progress and
  // takes no further one. Called from another thread.
  void Stop() {
    // The flag must be set before progress_ is stopped. If RunWorker resets the progress just
    // after this call and wipes the stop, its check of the flag then still finds the request; in
    // the other order a request could be lost between the two workers.
    stopped_ = true;
    progress_.Stop();
  }

 private:
  // Settles where the report goes before a file is read: not over anything
  // the job reads or writes, and into a folder it can write. Outputs never
  // take its name.
  bool PrepareReport(JobSetup& setup) { return ReportFits(report_->Place(request_.input, setup)); }
  // An empty text means no problem, as in the functions that supply it.
  bool ReportFits(const std::string& problem) {
    if (problem.empty()) return true;
    PrintLine(report_->ErrorLine(problem));
    return false;
  }
  void SayMadeOutputFolder(const std::string& folder) const {
    if (folder.empty()) return;
    if (dryRun_) {
      PrintLine("Would create the output folder: " + folder);
    } else if (!quiet_) {
      PrintLine(MadeOutputFolderLine(folder));
    }
  }
  void PrintSkipped(int skipped) const {
    if (skipped > 0) PrintLine("Files skipped, their output existing: " + std::to_string(skipped));
  }

  std::string Catalogue(std::string_view group, std::string_view key) const {
    return LookupText(catalogue_, group, key);
  }
  void Status(std::string_view group, std::string_view key, const std::string& s1 = {},
              const std::string& s2 = {}) const {
    if (!quiet_) PrintLine(FillPlaceholders(Catalogue(group, key), s1, s2));
  }
  // planned_ is made on the first call and reused, so the report and later callers share one
  // object.
  JobEvents& Printed() {
    JobEvents& lines = request_.debug ? static_cast<JobEvents&>(debugLines_) : silent_;
    if (!dryRun_) return lines;
    if (!planned_) planned_.emplace(lines);
    return *planned_;
  }
  // The report comes first when there is one, as it was built on Printed() and forwards to it.
  JobEvents& Events() { return report_ ? static_cast<JobEvents&>(*report_) : Printed(); }

  // Runs one worker on its own thread and waits for it; on this thread
  // when no other can be started.
  template <typename Body>
  void RunWorker(Body body) {
    // The import and the conversion share progress_, so each worker has to start from a fresh one.
    progress_.Reset();
    if (stopped_) progress_.Stop();  // a request that came before the worker
    // The object lives to the end of this function and its destructor waits for the thread, so
    // callers may read the counts in progress_ right after the call.
    const WorkerThread worker(body);
  }

  int Import(const JobInput& input) {
    const int added = ImportAll(input);
    if (shard_.count == 1) return added;
    // Sharding shortens the list, so the count is taken from it again; Run compares this number
    // with the files converted and skipped, and the count from before would make a complete shard
    // look incomplete.
    KeepShard(job_.inputs, shard_);
    return static_cast<int>(job_.inputs.files.Size());
  }

  int ImportAll(const JobInput& input) {
    Status("General", "Importing");
    switch (input.kind) {
      case InputKind::Folder:
        RunWorker([&] { ScanFolderWorker(job_.inputs, input.path, progress_, Events()); });
        return progress_.added;
      case InputKind::ListFile:
        RunWorker([&] { ImportListWorker(job_.inputs, input.path, progress_, Events()); });
        return progress_.added;
      case InputKind::File:
        // A single file is added on this thread, without a worker.
        return AddInputFile(job_.inputs, input.path, Events()) ? 1 : 0;
      // The files of a list are already in job_.inputs, so nothing is imported and the size of the
      // list is the count.
      case InputKind::List:
        break;
    }
    return static_cast<int>(job_.inputs.files.Size());
  }

  int Convert(const JobSetup& setup) {
    // The live line goes to a terminal only, and not beside the lines of
    // debug mode.
    std::optional<TerminalProgress> live;
    if (!quiet_ && !request_.debug && StandardErrorIsTerminal()) {
      // The total is taken after sharding, so the live line counts only the files of this shard.
      live.emplace(Events(), static_cast<int32_t>(job_.inputs.files.Size()));
    }
    // The live line wraps the rest of the chain. It is destroyed when this function returns, which
    // clears the line before Run prints the totals.
    JobEvents& events = live ? static_cast<JobEvents&>(*live) : Events();
    RunWorker([&] { RunConversionJob(settings_, setup, job_.inputs, registry_, job_.masks, progress_, events); });
    return progress_.converted;
  }

  const Settings& settings_;
  JobState& job_;
  const FormatRegistry& registry_;
  const Edition& edition_;
  const TextCatalogue& catalogue_;
  const JobRequest& request_;
  const bool quiet_;
  const Shard shard_;
  const bool dryRun_;
  ConversionProgress progress_;
  std::atomic<bool> stopped_{false};
  // The three line objects are declared before report_, which forwards to them, so they are
  // destroyed after it.
  DebugLines debugLines_;
  JobEvents silent_;
  std::optional<PlannedLines> planned_;
  std::optional<RunReport> report_;
};

}  // namespace

std::string JobErrorLine(const PreparedJob& job) {
  for (const CheckLine& entry : kCheckLines) {
    if (entry.check == job.failed) return "Error: " + FillPlaceholders(entry.line, job.subject);
  }
  return "Error: Invalid job";
}

RunOutcome RunCommandLineJob(const Settings& settings, JobState& job, const FormatRegistry& registry,
                             const Edition& edition, const TextCatalogue& catalogue,
                             const JobRequest& request, const RunFlags& flags) {
  // A watch sets up its own stop requests and report, so none of the steps below apply to it.
  if (flags.watch) return RunWatchJob(settings, job, registry, edition, request, flags);
  CommandLineRun run(settings, job, registry, edition, catalogue, request, flags);
  RunOutcome outcome;
  {
    // SIGINT, SIGTERM and SIGHUP end the run after the files in progress,
    // with no temporary file left behind.
    const StopRequests requests([&run] { run.Stop(); });
    outcome = run.Run();
  }
  if (outcome != RunOutcome::NotStarted && !run.FinishReport()) {
    std::fprintf(stderr, "quillmark: the report cannot be written: %s\n", flags.report.c_str());
    // A report that cannot be committed turns Done into Incomplete, but Stopped stays, so the
    // caller still learns that the run was cut short.
    if (outcome != RunOutcome::Stopped) outcome = RunOutcome::Incomplete;
  }
  const std::string unavailable = DrawingUnavailableReason();
  // This notice goes out whatever the outcome was, and does not change it.
  if (!unavailable.empty()) {
    std::fprintf(stderr, "quillmark: frames and watermarks cannot be drawn: %s\n", unavailable.c_str());
  }
  return outcome;
}

}  // namespace quillmark
