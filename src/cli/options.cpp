/*
 * Reads the command line in two ways. Scans that touch no settings derive the lock name, the role
 * of this start and the paths for a window; main needs the first two before any option is parsed.
 * ParseOptions then walks the same parameters, looks each up in the option table and has
 * ApplyOption store its value in the settings, the job request or the run's flags. Each of these
 * loops stops at kAddressableParameters, so scans and parse cover the same range.
 */
#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <variant>

#include "engine/settings/ini.h"
#include "engine/settings/product.h"
#include "engine/settings/setting_values.h"
#include "platform/path_text.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace quillmark {
namespace {

using G = HelpGroup;

// The number places a line within its group on the help sheet, where commands and options are
// sorted together. Unused name slots stay empty, which FindCommand has to allow for.
constexpr CommandEntry kCommands[] = {
    {LeadingCommand::Help, {"-h", "-?", "--help"}, {G::Options, 0, {}, "Display this help and exit"}},
    {LeadingCommand::Version, {"-v", "--version"}, {G::Other, 9, {}, "Display version information and exit"}},
    {LeadingCommand::Uninstall, {"-u"}},
    {LeadingCommand::Screenshots, {"-t"}},
};

ParseResult ApplyJobOption(JobTarget target, const std::string& value, Settings& settings,
                           JobRequest& request, RunFlags& flags) {
  switch (target) {
    case JobTarget::Input:
      request.input = value;
      break;
    case JobTarget::Output:
      request.outputFolder = value;
      break;
    case JobTarget::Conversion:
      request.conversion = value;
      break;
    case JobTarget::Profile: {
      const std::optional<ProfileKeys> keys = LoadCliProfile(value, settings);
      if (!keys) return {std::string(kInvalidProfile)};
      // Only the first refused key is reported. If it is also the name of an option, the message
      // is that option's own; otherwise it is the general one for profiles.
      if (!keys->refused.empty()) {
        const OptionEntry* refused = FindOption(ToUpper(keys->refused.front()));
        return {refused ? InvalidValueError(*refused) : std::string(kInvalidProfile)};
      }
      break;
    }
    case JobTarget::Debug:
      request.debug = true;
      break;
    case JobTarget::Quiet:
      flags.quiet = true;
      break;
    case JobTarget::Pause:
      flags.pause = true;
      break;
    case JobTarget::Report:
      flags.report = value;
      break;
    case JobTarget::DryRun:
      request.dryRun = true;
      break;
    case JobTarget::ExitCode:
      flags.exitCode = true;
      break;
    case JobTarget::SkipExisting:
      request.skipExisting = true;
      break;
    case JobTarget::Shard: {
      const std::optional<Shard> shard = ReadShard(value);
      if (!shard) return {std::string(kInvalidShard)};
      flags.shard = *shard;
      break;
    }
    case JobTarget::Watch:
      flags.watch = true;
      break;
    case JobTarget::WatchInterval: {
      const std::optional<int32_t> seconds = ReadOptionCount(value);
      // 0 is refused here although it is the flag's default: waiting for change notices is chosen
      // by leaving the option out. The longest interval accepted is 86400 seconds.
      if (!seconds || *seconds < 1 || *seconds > kMaxWatchInterval) return {std::string(kInvalidWatchInterval)};
      flags.watchInterval = *seconds;
      break;
    }
    case JobTarget::None:
      break;
  }
  return {};
}

// The value of the option at `position`, or nothing when it is rejected.
std::optional<std::string> ReadValue(const OptionEntry& entry, bool shortForm,
                                     const Parameters& parameters, size_t position) {
  // A switch has no value to read. The empty string still counts as success, whereas nullopt would
  // make ApplyOption report incorrect parameters.
  if (entry.kind == ValueKind::Switch) return std::string();
  if (entry.kind == ValueKind::JobPath) {
    // The short form has its path in the next parameter, the long form in its own. A leading dash
    // is refused, so in "-i -o out" the "-o" is not taken for the input path.
    std::string value = OptionValue(parameters, shortForm ? position + 1 : position);
    if (value.empty() || value.starts_with("-")) return std::nullopt;
    return value;
  }
  std::string value = OptionValue(parameters, position);
  // Only a double dash is refused here, unlike for paths, so a negative number such as "-5" gets
  // through to the check of the setting.
  if (value.empty() || value.starts_with("--")) return std::nullopt;
  return value;
}

}  // namespace

std::span<const CommandEntry> CommandTable() { return kCommands; }

const CommandEntry* FindCommand(std::string_view name) {
  // Without this an empty name would equal the first unused slot in the table, and an empty first
  // parameter would run the version command.
  if (name.empty()) return nullptr;
  for (const CommandEntry& entry : kCommands) {
    for (const std::string_view command : entry.names) {
      if (name == ToUpper(command)) return &entry;
    }
  }
  return nullptr;
}

std::optional<Shard> ReadShard(std::string_view text) {
  const std::string_view trimmed = Trim(text, " \t");
  const size_t slash = trimmed.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto number = [](std::string_view digits) -> std::optional<uint32_t> {
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be digits that fit 32 bits. "1/4" gives 1 and 4, while "1 / 4", "-1/4"
    // and "1/2/3" fail because a character is left over or no number starts there.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
  };
  const std::optional<uint32_t> index = number(trimmed.substr(0, slash));
  const std::optional<uint32_t> count = number(trimmed.substr(slash + 1));
  // This also rules out a count of 0, since no index is below it: "3/4" is accepted, "4/4" and
  // "0/0" are not.
  if (!index || !count || *index >= *count) return std::nullopt;
  return Shard{*index, *count};
}

namespace {

// The value of the last -X or --X option, as the parse would read it.
std::string JobPathOption(const Parameters& parameters, std::string_view shortName, std::string_view longName) {
  // A later option replaces an earlier one, as it does when ParseOptions assigns the request's
  // fields in order.
  std::string value;
  for (size_t i = 0; i < std::min(parameters.size(), kAddressableParameters); ++i) {
    const std::string name = OptionName(parameters, i);
    if (name == shortName) value = OptionValue(parameters, i + 1);
    if (name == longName) value = OptionValue(parameters, i);
  }
  return value;
}

// FNV-1a, 64 bits, in hexadecimal.
std::string HashText(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  // The cast keeps bytes above 127 from being sign-extended where char is signed, which would flip
  // the upper bits and make the name depend on the platform.
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return digits;
}

}  // namespace

std::string InstanceLockName(const Parameters& parameters) {
  std::string part;
  bool watch = false;
  for (size_t i = 0; i < std::min(parameters.size(), kAddressableParameters); ++i) {
    const std::string name = OptionName(parameters, i);
    watch = watch || name == "--WATCH";
    if (name != "--SHARD") continue;
    // A malformed shard leaves the name as it was; reporting it is left to ParseOptions, which
    // runs after the lock is taken. Of several valid ones the last counts.
    if (const std::optional<Shard> shard = ReadShard(OptionValue(parameters, i))) {
      part = " shard " + std::to_string(shard->index) + " of " + std::to_string(shard->count);
    }
  }
  if (part.empty() && !watch) return ProductTitle();
  // Two spellings of one folder name one job.
  const std::string job = CanonicalPath(JobPathOption(parameters, "-I", "--INPUT")) + '\0' +
                          CanonicalPath(JobPathOption(parameters, "-O", "--OUTPUT"));
  // "--watch --shard=1/4" gives the title followed by " watch shard 1 of 4 job " and 16
  // hexadecimal digits. The null character between the two folders keeps different pairs apart
  // that would read the same when joined, such as "/a" with "/b/c" and "/a/b" with "/c".
  return ProductTitle() + (watch ? " watch" : "") + part + " job " + HashText(job);
}

InstanceRole RoleOf(const Parameters& parameters) {
  bool input = false, watch = false, shard = false;
  for (size_t i = 0; i < std::min(parameters.size(), kAddressableParameters); ++i) {
    const std::string name = OptionName(parameters, i);
    const OptionEntry* entry = FindOption(name);
    input = input || (entry && entry->job == JobTarget::Input);
    watch = watch || name == "--WATCH";
    shard = shard || name == "--SHARD";
  }
  const CommandEntry* command = parameters.empty() ? nullptr : FindCommand(OptionName(parameters, 0));
  constexpr std::string_view kOnceEnded = "run again once it has ended";
  constexpr InstanceHolder kConsole{"a console run of the program", kOnceEnded};
  // The help and the version end at once, silently like any second start.
  const bool printed =
      command && (command->command == LeadingCommand::Help || command->command == LeadingCommand::Version);
  if (printed) return {kConsole, false};
  // A command in first place outweighs a later -i, because RunCommandLineMode carries it out and
  // never parses the rest.
  if (command || !input) return {{"the program's window", "close it, then run again"}, false};
  // Tested before the shard, so a sharded watch is described as a watch: it does not end by
  // itself, and waiting for it would not help.
  if (watch) return {{"a watch of the same job", "stop it first"}, true};
  if (shard) return {{"a run of the same shard of this job", kOnceEnded}, true};
  return {kConsole, true};
}

std::vector<std::string> PathsToOpen(const Parameters& parameters) {
  std::vector<std::string> paths;
  if (!parameters.empty() && FindCommand(OptionName(parameters, 0))) return paths;
  for (size_t i = 0; i < std::min(parameters.size(), kAddressableParameters); ++i) {
    const std::string& parameter = parameters[i];
    if (const OptionEntry* entry = FindOption(OptionName(parameters, i))) {
      // An input option anywhere discards the paths collected so far, since the line then asks for
      // a console run.
      if (entry->job == JobTarget::Input) return {};
      // "-o PATH": the path is the option's.
      if (entry->kind == ValueKind::JobPath && !parameter.starts_with("--")) ++i;
      continue;
    }
    // Unknown options and names that do not exist are passed over without a message.
    if (parameter.empty() || parameter.starts_with('-') || !PathExists(parameter)) continue;
    paths.push_back(IsAbsolutePath(parameter) ? parameter : CanonicalPath(parameter));
  }
  return paths;
}

bool AsksForExitCode(const Parameters& parameters) {
  for (size_t i = 0; i < std::min(parameters.size(), kAddressableParameters); ++i) {
    if (OptionName(parameters, i) == "--EXIT-CODE") return true;
  }
  return false;
}

ParseResult ApplyOption(const OptionEntry& entry, std::string_view name,
                        const Parameters& parameters, size_t position, Settings& settings,
                        JobRequest& request, RunFlags& flags) {
  // An option without a short name has an empty one, which must not count as a match.
  const bool shortForm = !entry.shortName.empty() && name == ToUpper(entry.shortName);
  if (entry.job == JobTarget::Input) flags.fromCommandLine = true;
  const std::optional<std::string> value = ReadValue(entry, shortForm, parameters, position);
  if (!value) return {std::string(kIncorrectParameters)};

  ParseResult result;
  if (entry.job != JobTarget::None) {
    result = ApplyJobOption(entry.job, *value, settings, request, flags);
  } else if (!ApplyOptionSetting(entry, *value, settings)) {
    result.error = InvalidValueError(entry);
  }
  // Tells ParseOptions to step over the path of a short form. "-i a.png" uses one extra parameter,
  // "--input=a.png" none.
  result.extraParameters = entry.kind == ValueKind::JobPath && shortForm ? 1 : 0;
  return result;
}

ParsedOptions ParseOptions(const Parameters& parameters, Settings& settings, JobRequest& request) {
  ParsedOptions parsed;
  const size_t count = std::min(parameters.size(), kAddressableParameters);
  for (size_t i = 0; i < count; ++i) {
    const std::string name = OptionName(parameters, i);
    const OptionEntry* entry = FindOption(name);
    if (!entry) continue;
    const ParseResult result = ApplyOption(*entry, name, parameters, i, settings, request, parsed.flags);
    // Options applied before the failing one keep their effect on the settings and the request;
    // nothing is rolled back.
    if (!result.error.empty()) {
      parsed.error = result.error;
      break;
    }
    // Adds to the loop's own step: for "-i a.png -o out", i goes from 0 to 1 here and then to 2,
    // the "-o". Without it the path itself would be looked up as an option.
    i += result.extraParameters;
  }
  return parsed;
}

}  // namespace quillmark
