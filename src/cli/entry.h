#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cli/parameters.h"
#include "engine/settings/edition.h"
#include "engine/job/job.h"
#include "engine/settings/settings.h"

// The command-line mode: reads the parameters and, when they ask for it,
// runs the job in the console.
namespace quillmark {

// Exit statuses of --exit-code; without it the program always ends with 0.
inline constexpr int kExitDone = 0;        // every file converted, or none to convert
inline constexpr int kExitIncomplete = 1;  // some files failed
inline constexpr int kExitNotStarted = 2;  // a bad option, a failed check, the lock held
inline constexpr int kExitStopped = 3;     // a stop signal ended the run before its end

// What the command line decided once it has done its part.
struct CommandLineDecision {
  enum class Next {
    End,          // the program ends with `exitStatus`
    MainWindow,   // no console run was asked for
    Uninstall,    // -u
    Screenshots,  // -t, into `folder`
  };
  Next next = Next::MainWindow;
  int exitStatus = kExitDone;
  std::string folder;
  std::vector<std::string> files;  // for the main window's list, as if dropped

  static CommandLineDecision End(int status) { return {Next::End, status, {}, {}}; }
  static CommandLineDecision Open(Next window, std::string folder = {}) {
    return {window, kExitDone, std::move(folder), {}};
  }
};

// Runs what the parameters ask of the console: a command, or a job.
CommandLineDecision RunCommandLineMode(const Parameters& parameters, const Edition& edition, Settings& settings,
                                       JobState& job);

}  // namespace quillmark
