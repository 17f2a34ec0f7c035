/*
 * Turns the command line into a decision for main: end with a status, or open a window. A command
 * in first place is carried out without parsing any options. Otherwise the options are applied
 * over the default settings, and the job runs in the console when an input was given. The settings
 * and job state belong to the caller, so what the options changed stays in them when a window
 * opens instead.
 */
#include "cli/entry.h"

#include <algorithm>

#include "build_constants.h"
#include "cli/help.h"
#include "cli/options.h"
#include "cli/run.h"
#include "engine/formats/format_registry.h"
#include "engine/settings/product.h"
#include "platform/console.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace quillmark {
namespace {

using Next = CommandLineDecision::Next;

// Carries out the command that stands first, or says which window it needs.
CommandLineDecision RunLeadingCommand(LeadingCommand command, const Parameters& parameters, const Edition& edition) {
  switch (command) {
    case LeadingCommand::Help:
      ShowHelp(ProgramName(), edition);
      break;
    case LeadingCommand::Version:
      ShowVersion();
      break;
    case LeadingCommand::Uninstall:
      return CommandLineDecision::Open(Next::Uninstall);
    case LeadingCommand::Screenshots:
      return CommandLineDecision::Open(Next::Screenshots, OptionValue(parameters, 1));
  }
  return CommandLineDecision::End(kExitDone);
}

int ExitStatus(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::Done:
      return kExitDone;
    case RunOutcome::Incomplete:
      return kExitIncomplete;
    case RunOutcome::Stopped:
      return kExitStopped;
    case RunOutcome::NotStarted:
      break;
  }
  return kExitNotStarted;
}

void PrintBanner() {
  PrintLine(ProductTitle());
  PrintLine(ReplaceIgnoreCase(build::kNotice, "©", "(c)"));
  PrintLine(build::kWebSite);
  PrintLine(" ");
}

}  // namespace

CommandLineDecision RunCommandLineMode(const Parameters& parameters, const Edition& edition, Settings& settings,
                                       JobState& job) {
  if (parameters.empty()) return CommandLineDecision::Open(Next::MainWindow);
  const FormatRegistry registry = BuildFormatRegistry();
  ResetJobState(job, registry, edition);
  // The defaults must come before the parse, which then overwrites only what the options name; the
  // other way round they would undo the options.
  ApplyDefaultSettings(settings, true, edition, DesktopSize{});
  const TextCatalogue catalogue = LoadTextCatalogue();
  if (const CommandEntry* command = FindCommand(OptionName(parameters, 0))) {
    return RunLeadingCommand(command->command, parameters, edition);
  }

  JobRequest request;
  request.baseFolder = RelativePathBase();
  const ParsedOptions parsed = ParseOptions(parameters, settings, request);
  if (!parsed.error.empty() && OpenConsole()) {
    SetConsoleTitle(ProductTitle());
    PrintLine("Error: " + parsed.error);
    if (parsed.flags.pause) WaitForKey();
    // The parse stops at the bad option, so parsed.flags misses an --exit-code that stands after
    // it; the separate scan finds it. With "--shard=4/4 --exit-code" the shard is refused and the
    // status is still 2.
    return CommandLineDecision::End(AsksForExitCode(parameters) ? kExitNotStarted : kExitDone);
  }
  // An error also ends up here when no console could be opened. If -i was given, PathsToOpen
  // returns an empty list, so the window gets no files.
  if (!parsed.flags.fromCommandLine || !OpenConsole()) {
    CommandLineDecision window = CommandLineDecision::Open(Next::MainWindow);
    window.files = PathsToOpen(parameters);
    return window;
  }

  SetConsoleTitle(ProductTitle());
  if (!parsed.flags.quiet) PrintBanner();
  const RunOutcome outcome = RunCommandLineJob(settings, job, registry, edition, catalogue, request, parsed.flags);
  if (parsed.flags.pause) {
    PrintLine("Press any key to exit.");
    WaitForKey();
  }
  return CommandLineDecision::End(parsed.flags.exitCode ? ExitStatus(outcome) : kExitDone);
}

}  // namespace quillmark
