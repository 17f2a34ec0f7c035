/*
 * Runs a folder watch for the command line: it prepares the job, opens the report, hands both to a
 * WatchJob and prints what that tells it. WatchLines takes the events of the files and those of
 * the watch itself; with a report, the file events go through the report first. Stop requests are
 * taken from the very start, and a mutex guards the pointer by which they reach the running watch.
 */
#include "cli/watch.h"

#include <mutex>
#include <optional>

#include "cli/report.h"
#include "cli/run.h"
#include "engine/watch/watch_job.h"
#include "platform/console.h"
#include "platform/signals.h"

namespace quillmark {
namespace {

// The lines of a watch: each file converted or failed (failures also when
// quiet), and what the watch does.
class WatchLines : public JobEvents, public WatchEvents {
 public:
  explicit WatchLines(bool quiet) : quiet_(quiet) {}

  // Skipped files get no line and no count here; StartLookDone gives their number in one line. The
  // two counters go up even when quiet.
  void FileDone(const FileOutcome& outcome) override {
    const FileValues& file = outcome.file;
    if (outcome.skipped) return;
    if (outcome.written) {
      ++converted;
      Say("Converted: " + file.inputFile + " -> " + file.outputPath);
      return;
    }
    ++failed;
    PrintLine("Failed: " + file.inputFile + " (" + outcome.reason + ")");
  }

  // An interval of 0 gives the line without timed looks. Otherwise the interval is named, followed
  // by the reason if there is one: "Watching in, looking every 5 seconds: " and then the reason.
  void Watching(const std::string& folder, int interval, const std::string& why) override {
    if (interval == 0) return Say("Watching " + folder + " for new pictures.");
    const std::string every = "looking every " + std::to_string(interval) + " seconds";
    if (why.empty()) return Say("Watching " + folder + ", " + every + ".");
    Say("Watching " + folder + ", " + every + ": " + why + ".");
  }
  void StartLookDone(int skipped) override {
    if (skipped > 0) Say("Files skipped, their output existing: " + std::to_string(skipped));
  }
  void LeftAlone(const std::string& path, const std::string& why) override {
    Say("Left alone: " + path + " (" + why + ")");
  }
  void FolderGone(const std::string& folder) override {
    PrintLine("The watched folder " + folder + " is gone; it is looked for again every second.");
  }
  void FolderBack(const std::string& folder) override { Say("The watched folder " + folder + " is back."); }
  void OutputFolderMissing(const std::string& folder) override {
    PrintLine("The output folder " + folder + " is gone and cannot be made again; the pictures wait for it.");
  }

  // Read by RunWatchJob for its closing line, after the watch has returned.
  int converted = 0;
  int failed = 0;

 private:
  void Say(const std::string& line) const {
    if (!quiet_) PrintLine(line);
  }

  const bool quiet_;
};

// The lines of the checks that keep a job from being watched.
std::optional<PreparedJob> PrepareWatch(const Settings& settings, const JobState& job, const FormatRegistry& registry,
                                        const Edition& edition, const JobRequest& request, const RunFlags& flags) {
  // Refused before PrepareJob is called, so nothing has been prepared for such a job.
  if (request.dryRun) {
    PrintLine("Error: --watch and --dry-run cannot be used together");
    return std::nullopt;
  }
  // The caller's request stays as it is; the copy turns on skipExisting, so PrepareJob can fail on
  // that check although the option was not given. The line below therefore names --watch, where
  // the general one would name --skip-existing.
  JobRequest watched = request;
  watched.skipExisting = true;
  const PreparedJob prepared =
      PrepareJob(settings, registry, edition, watched, [](const std::string& line) { PrintLine(line); });
  if (prepared.failed == JobCheck::SkipExisting) {
    PrintLine("Error: --watch needs outputs that come out the same in every run, but " + prepared.subject);
    return std::nullopt;
  }
  if (!prepared.Ready()) {
    PrintLine(JobErrorLine(prepared));
    return std::nullopt;
  }
  if (const std::string refusal = WatchRefusal(prepared, job.inputs); !refusal.empty()) {
    PrintLine("Error: --watch " + refusal);
    return std::nullopt;
  }
  if (!prepared.madeOutputFolder.empty() && !flags.quiet) PrintLine(MadeOutputFolderLine(prepared.madeOutputFolder));
  return prepared;
}

// A stop request is the ordinary way for a watch to end, so it counts as Done; only a stop in the
// middle of a batch gives Stopped. A failed watch leaves the switch and has its error printed,
// even when quiet.
RunOutcome OutcomeOf(const WatchEnd& end) {
  switch (end.kind) {
    case WatchEnd::Kind::Stopped:
      return RunOutcome::Done;
    case WatchEnd::Kind::StoppedInBatch:
      return RunOutcome::Stopped;
    case WatchEnd::Kind::Failed:
      break;
  }
  PrintLine("Error: the watch cannot go on: " + end.error);
  return RunOutcome::Incomplete;
}

}  // namespace

RunOutcome RunWatchJob(const Settings& settings, JobState& job, const FormatRegistry& registry, const Edition& edition,
                       const JobRequest& request, const RunFlags& flags) {
  // Watched before the job is prepared, which may start threads of its own
  // (they inherit the blocked signals); a request that comes before the
  // watch runs is kept for it.
  std::mutex mutex;
  // Null except while the watch can be stopped; it and the flag below are used under the mutex, as
  // a request may come on another thread.
  WatchJob* running = nullptr;
  bool requested = false;
  const StopRequests requests([&] {
    const std::lock_guard guard(mutex);
    requested = true;
    if (running) running->Stop();
  });
  std::optional<PreparedJob> prepared = PrepareWatch(settings, job, registry, edition, request, flags);
  if (!prepared) return RunOutcome::NotStarted;
  WatchLines lines(flags.quiet);
  std::optional<RunReport> report;
  if (!flags.report.empty()) {
    report.emplace(lines, flags.report);
    // The report is opened for appending, so each line goes straight into it and no Finish is
    // needed at the end.
    const std::string problem = report->Place(prepared->input.path, prepared->setup, true);
    if (!problem.empty()) {
      PrintLine(report->ErrorLine(problem));
      return RunOutcome::NotStarted;
    }
  }
  JobEvents& files = report ? static_cast<JobEvents&>(*report) : lines;
  WatchJob watch(settings, *prepared, registry, job.inputs, job.masks, {flags.watchInterval, flags.shard}, files,
                 lines);
  {
    const std::lock_guard guard(mutex);
    // Setting the pointer and checking for an earlier request happen under one lock. A request
    // from before finds no watch and only leaves the flag, which is acted on here; a later one
    // stops the watch itself.
    running = &watch;
    if (requested) watch.Stop();
  }
  const WatchEnd end = watch.Run();
  {
    const std::lock_guard guard(mutex);
    // watch is destroyed before requests when the function returns, so the pointer has to be
    // cleared first or a late request would reach a dead object.
    running = nullptr;
  }
  // Worked out before the summary, so that the error line of a failed watch comes before "Watch
  // ended".
  const RunOutcome outcome = OutcomeOf(end);
  if (!flags.quiet) {
    PrintLine("Watch ended: " + std::to_string(lines.converted) + " converted, " + std::to_string(lines.failed) +
              " failed.");
  }
  return outcome;
}

}  // namespace quillmark
