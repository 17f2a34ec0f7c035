#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/parameters.h"
#include "engine/job/job_preparation.h"
#include "engine/job/input_files.h"
#include "engine/settings/option_table.h"
#include "engine/settings/profile.h"
#include "engine/settings/settings.h"
#include "platform/instance_lock.h"

// The console's reading of its command line: the leading commands, the
// parse loop over the option table and the run's own flags.
namespace quillmark {

// The commands that stand first on the line and end the program's reading
// of it: the help, the version, and the two that open windows.
enum class LeadingCommand { Help, Version, Uninstall, Screenshots };

struct CommandEntry {
  LeadingCommand command;
  std::array<std::string_view, 3> names;  // as documented; matched in any case
  HelpLine help = {};
};

std::span<const CommandEntry> CommandTable();
// The command of that upper-case name, or null.
const CommandEntry* FindCommand(std::string_view name);

// The run's own flags, local to the parse.
struct RunFlags {
  bool fromCommandLine = false;  // -i was given: the console runs the job
  bool quiet = false;
  bool pause = false;
  std::string report;  // --report: a file, "-" for standard error, empty for none
  Shard shard;         // --shard: the part of the job this run converts
  bool exitCode = false;  // --exit-code: the exit status tells how the run ended
  bool watch = false;     // --watch: convert what arrives in the input folder until stopped
  int watchInterval = 0;  // --watch-interval: seconds between looks; 0 to hear of changes
};

// What parsing has given so far; the error is empty while it succeeds.
struct ParseResult {
  std::string error;
  size_t extraParameters = 0;  // parameters after the option that it used
};

inline constexpr std::string_view kIncorrectParameters = "Incorrect number of parameters";
inline constexpr std::string_view kInvalidProfile = "Invalid profile file";
inline constexpr std::string_view kInvalidShard = "Invalid shard value";
inline constexpr std::string_view kInvalidWatchInterval = "Invalid watch-interval value";
inline constexpr int kMaxWatchInterval = 86'400;

// "K/N": shard K (from 0) of N; nothing unless 0 <= K < N.
std::optional<Shard> ReadShard(std::string_view text);

// The name of the single-instance lock the parameters ask for: the
// program's, or for a sharded run one of its own for each shard of each job
// (its input and output folders), so that the shards of one job, and the
// shards of different jobs, run side by side on one machine. A watch has
// one of its own for each job (and shard), beside runs and the window.
std::string InstanceLockName(const Parameters& parameters);

// What a start of these parameters is, as a second start that finds the
// lock held tells it, and whether it is a console run, which says so when
// the lock refuses it (a second window stays silent: it hands its files to
// the first).
struct InstanceRole {
  InstanceHolder holder;
  bool consoleRun = false;
};
InstanceRole RoleOf(const Parameters& parameters);

// The files and folders the parameters name for the window to list, as a
// file manager's "Open With" passes them: the parameters that are no
// option and no option's value and name something that exists, made
// absolute. None when the parameters ask for a console run or a command.
std::vector<std::string> PathsToOpen(const Parameters& parameters);

// Whether --exit-code stands anywhere among the parameters: it applies to
// what goes wrong before the parse reaches it, too.
bool AsksForExitCode(const Parameters& parameters);

// Applies the option found at `position` under the upper-case `name`.
ParseResult ApplyOption(const OptionEntry& entry, std::string_view name,
                        const Parameters& parameters, size_t position, Settings& settings,
                        JobRequest& request, RunFlags& flags);

// The parse loop: applies the options in order and stops at the first that
// fails. Names that are no option, or not in the table, are skipped.
struct ParsedOptions {
  std::string error;  // empty when every option was applied
  RunFlags flags;
};
ParsedOptions ParseOptions(const Parameters& parameters, Settings& settings, JobRequest& request);

}  // namespace quillmark
