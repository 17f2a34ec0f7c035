#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/settings/settings.h"

// The option table: every command-line option, where its value comes from
// and what it sets. The console's parse loop walks it, and so do profile
// files, which either front end reads and writes.
namespace quillmark {

enum class ValueKind {
  JobPath,   // next parameter (short form) or after "=" (long form)
  Switch,    // no value
  Integer,   // after "="; "$" hexadecimal, "%" binary
  Count,     // after "="; decimal digits alone, within the setting's range
  Fraction,  // after "="; decimal with a point
  Keyword,   // after "="; a word of the setting's value list
  Text,      // after "="; used unchanged
};

// Options that act on the job or the run rather than on a setting.
enum class JobTarget {
  None, Input, Output, Conversion, Profile, Debug, Quiet, Pause, Report, Shard, DryRun, ExitCode, SkipExisting,
  Watch, WatchInterval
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

std::span<const OptionEntry> OptionTable();
// The entry whose short or long name is the upper-case `name`, or null.
const OptionEntry* FindOption(std::string_view name);

// Integer reading of option values: leading blanks, an optional sign, then
// "$" hexadecimal, "%" binary or decimal digits; no digits give 0.
int32_t ReadOptionInteger(std::string_view text);

// Count reading of option values: blanks around decimal digits and nothing
// else; nothing when the text is anything more or less, or beyond 32 bits.
std::optional<int32_t> ReadOptionCount(std::string_view text);

// Fraction reading of option values: leading blanks, then the leading
// decimal number only (an optional sign, digits, a point, digits), so that
// hexadecimal, exponents, "inf" and "nan" end it; no digits give 0.
double ReadOptionFraction(std::string_view text);

// Applies the value of an option that sets a setting, and switches on the
// step it belongs to. False, with nothing changed, for a count that is no
// count or lies outside its setting's range: a protection such as the pixel
// limit must never be switched off by a typing error.
bool ApplyOptionSetting(const OptionEntry& entry, std::string_view text, Settings& settings);

// Whether the text is a value the option takes as it stands: a number of
// its digits alone (a sign, "$" or "%" before an integer's), a word of its
// list; any text for the others. The console reads numbers more freely
// ("12abc" is 12, as scripts written for it rely on); a profile imported
// into the window is read by this rule, so that a typing error is named.
bool IsWholeValue(const OptionEntry& entry, std::string_view text);

// The line of a value an option refuses: "Invalid threads value".
std::string InvalidValueError(const OptionEntry& entry);

}  // namespace quillmark
