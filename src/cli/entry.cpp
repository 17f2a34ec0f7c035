#include "cli/entry.h"

#include <algorithm>

#include "build_constants.h"
#include "cli/help.h"
#include "cli/options.h"
#include "cli/run.h"
#include "engine/format_registry.h"
#include "engine/product.h"
#include "platform/console.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace quillmark {
namespace {

// Runs a command that stands first; false when the first parameter is none.
bool RunFirstCommand(const Parameters& parameters, const Edition& edition,
                     const WindowCommands& window) {
  const std::string name = OptionName(parameters, 0);
  if (name == "-U") {
    window.uninstall();
  } else if (name == "-T") {
    window.screenshot(OptionValue(parameters, 1));
  } else if (name == "-V" || name == "--VERSION") {
    ShowVersion();
  } else if (name == "-H" || name == "-?" || name == "--HELP") {
    ShowHelp(ProgramName(), edition);
  } else {
    return false;
  }
  return true;
}

int ExitStatus(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::Done:
      return kExitDone;
    case RunOutcome::Incomplete:
      return kExitIncomplete;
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

std::optional<int> RunCommandLineMode(const Parameters& parameters, const Edition& edition, Settings& settings,
                                      JobState& job, const WindowCommands& window) {
  if (parameters.empty()) return std::nullopt;
  const FormatRegistry registry = BuildFormatRegistry();
  ResetJobState(job, registry, edition);
  ApplyDefaultSettings(settings, true, edition, DesktopSize{});
  const TextCatalogue catalogue = LoadTextCatalogue();
  if (RunFirstCommand(parameters, edition, window)) return kExitDone;

  JobRequest request;
  request.programFolder = ProgramFolder();
  const ParsedOptions parsed = ParseOptions(parameters, settings, request);
  if (!parsed.error.empty() && OpenConsole()) {
    SetConsoleTitle(ProductTitle());
    PrintLine("Error: " + parsed.error);
    if (parsed.flags.pause) WaitForKey();
    return AsksForExitCode(parameters) ? kExitNotStarted : kExitDone;
  }
  if (!parsed.flags.fromCommandLine || !OpenConsole()) return std::nullopt;

  SetConsoleTitle(ProductTitle());
  if (!parsed.flags.quiet) PrintBanner();
  const RunOutcome outcome = RunCommandLineJob(settings, job, registry, edition, catalogue, request, parsed.flags);
  if (parsed.flags.pause) {
    PrintLine("Press any key to exit.");
    WaitForKey();
  }
  return parsed.flags.exitCode ? ExitStatus(outcome) : kExitDone;
}

}  // namespace quillmark
