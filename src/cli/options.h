#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/parameters.h"
#include "engine/job_preparation.h"
#include "engine/input_files.h"
#include "engine/settings.h"

// The option table: every command-line option, where its value comes from
// and what it sets. The parse loop and profile files walk it.
namespace quillmark {

enum class ValueKind {
  JobPath,   // next parameter (short form) or after "=" (long form)
  Switch,    // no value
  Integer,   // after "="; "$" hexadecimal, "%" binary
  Fraction,  // after "="; decimal with a point
  Keyword,   // after "="; a word of the setting's value list
  Text,      // after "="; used unchanged
};

// Options that act on the job or the run rather than on a setting.
enum class JobTarget {
  None, Input, Output, Conversion, Profile, Debug, Quiet, Pause, Report, Shard, DryRun, ExitCode, SkipExisting
};

// Where an option or command shows on the help sheet.
enum class HelpGroup { None, Options, Advanced, Other };

struct HelpLine {
  HelpGroup group = HelpGroup::None;  // None: not on the sheet
  int order = 0;                      // within its group
  std::string_view valueName = {};    // "FILE" in "-i FILE, --input=FILE"
  std::string_view text = {};
};

struct OptionEntry {
  std::string_view shortName;    // "-i", or empty
  std::string_view longName;     // "--input"
  std::string_view profileName;  // key in a profile's [CLI] group; empty: not allowed there
  ValueKind kind;
  JobTarget job = JobTarget::None;
  std::optional<FieldMember> setting = std::nullopt;
  int32_t switchValue = 1;                   // what a switch stores
  std::optional<FieldMember> enable = std::nullopt;  // a step the option switches on
  int32_t enableValue = 1;                   // and the value it gives it
  std::string_view meaning = {};  // one line for the man page; empty for other formats' options
  HelpLine help = {};
};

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
  bool dryRun = false;  // --dry-run: name every file, write nothing
  bool exitCode = false;  // --exit-code: the exit status tells how the run ended
};

// What parsing has given so far; the error is empty while it succeeds.
struct ParseResult {
  std::string error;
  size_t extraParameters = 0;  // parameters after the option that it used
};

inline constexpr std::string_view kIncorrectParameters = "Incorrect number of parameters";
inline constexpr std::string_view kInvalidProfile = "Invalid profile file";
inline constexpr std::string_view kInvalidShard = "Invalid shard value";

// "K/N": shard K (from 0) of N; nothing unless 0 <= K < N.
std::optional<Shard> ReadShard(std::string_view text);

// The name of the single-instance lock the parameters ask for: the
// program's, or for a sharded run one of its own for each shard of each job
// (its input and output folders), so that the shards of one job, and the
// shards of different jobs, run side by side on one machine.
std::string InstanceLockName(const Parameters& parameters);

// Whether --exit-code stands anywhere among the parameters: it applies to
// what goes wrong before the parse reaches it, too.
bool AsksForExitCode(const Parameters& parameters);

std::span<const OptionEntry> OptionTable();
// The entry whose short or long name is the upper-case `name`, or null.
const OptionEntry* FindOption(std::string_view name);

// Integer reading of option values: leading blanks, an optional sign, then
// "$" hexadecimal, "%" binary or decimal digits; no digits give 0.
int32_t ReadOptionInteger(std::string_view text);

// Fraction reading of option values: leading blanks, then the leading
// decimal number only (an optional sign, digits, a point, digits), so that
// hexadecimal, exponents, "inf" and "nan" end it; no digits give 0.
double ReadOptionFraction(std::string_view text);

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

// Applies the [CLI] group of a profile file. False when the file cannot be
// opened; a file without the group changes nothing.
bool LoadCliProfile(const std::string& path, Settings& settings);

}  // namespace quillmark
