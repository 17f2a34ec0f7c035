#include "cli/help.h"

#include <algorithm>
#include <random>
#include <span>
#include <string_view>

#include "cli/options.h"
#include "engine/settings/product.h"
#include "platform/console.h"

namespace quillmark {
namespace {

// What fills a line's %s2%.
enum class Second { None, InputFormat, OutputFormat };

struct SheetLine {
  std::string_view text;  // %s1% is the program name
  Second second = Second::None;
};

// The lines above the options.
constexpr SheetLine kUsage[] = {
    {" "},
    {"Usage: %s1% -i <filename> [options]"},
    {" "},
    {"  %s1% -i example.%s2%", Second::InputFormat},
    {"  %s1% -i /tmp/example.%s2%", Second::InputFormat},
    {"  %s1% -i /tmp/example.%s2% -o ~/converted", Second::InputFormat},
    {"  %s1% -i /tmp/filelist.txt"},
    {"  %s1% -i /tmp/ -o ~/converted --jpg-quality=95"},
    {"  %s1% -i /tmp/ -o ~/converted -c %s2% --jpg-quality=95", Second::OutputFormat},
};

// The option groups in the order they show, each with its own lines from
// the option and command tables.
struct GroupOnSheet {
  HelpGroup group;
  std::string_view title;
  std::string_view lastUsage = {};  // a line after the group's options
  std::string_view lastText = {};
};
constexpr GroupOnSheet kGroups[] = {
    {HelpGroup::Options, "Options:"},
    {HelpGroup::Advanced, "Advanced options:", "  ...", "Refer documentation for all available options"},
    {HelpGroup::Other, "Other options:"},
};

constexpr size_t kUsageWidth = 26;

// "-i FILE, --input=FILE": every name, a short one followed by the value's
// name, a long one by "=" and the value's name.
std::string Usage(std::span<const std::string_view> names, std::string_view valueName) {
  std::string usage;
  for (const std::string_view name : names) {
    if (name.empty()) continue;
    if (!usage.empty()) usage += ", ";
    usage += name;
    if (!valueName.empty()) usage += (name.starts_with("--") ? "=" : " ") + std::string(valueName);
  }
  return usage;
}

struct OptionLine {
  int order;
  std::string text;
};

std::string SheetText(std::string_view usage, std::string_view text) {
  std::string line = "  " + std::string(usage);
  line.resize(std::max(line.size(), kUsageWidth + 2), ' ');
  return line + std::string(text);
}

// The group's lines from both tables, in their order.
std::vector<std::string> GroupLines(HelpGroup group) {
  std::vector<OptionLine> lines;
  for (const CommandEntry& command : CommandTable()) {
    if (command.help.group != group) continue;
    lines.push_back({command.help.order, SheetText(Usage(command.names, {}), command.help.text)});
  }
  for (const OptionEntry& option : OptionTable()) {
    if (option.help.group != group) continue;
    const std::string_view names[] = {option.shortName, option.longName};
    lines.push_back({option.help.order, SheetText(Usage(names, option.help.valueName), option.help.text)});
  }
  std::ranges::stable_sort(lines, {}, &OptionLine::order);
  std::vector<std::string> texts;
  for (OptionLine& line : lines) texts.push_back(std::move(line.text));
  return texts;
}

// An entry of the input list, drawn anew for each line that shows one.
std::string RandomInputFormat(const Edition& edition) {
  if (edition.inputFormats.empty()) return {};
  static std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, edition.inputFormats.size() - 1);
  return edition.inputFormats[pick(generator)];
}

}  // namespace

std::vector<std::string> HelpLines(const std::string& programName, const Edition& edition) {
  std::vector<std::string> lines;
  for (const SheetLine& line : kUsage) {
    std::string second;
    if (line.second == Second::InputFormat) second = RandomInputFormat(edition);
    if (line.second == Second::OutputFormat && !edition.outputFormats.empty()) {
      second = edition.outputFormats.front();
    }
    lines.push_back(FillPlaceholders(line.text, programName, second));
  }
  for (const GroupOnSheet& group : kGroups) {
    lines.insert(lines.end(), {" ", std::string(group.title), " "});
    for (std::string& line : GroupLines(group.group)) lines.push_back(std::move(line));
    if (!group.lastText.empty()) lines.push_back(SheetText(group.lastUsage, group.lastText));
  }
  return lines;
}

void ShowVersion() {
  if (!OpenConsole()) return;
  SetConsoleTitle(ProductTitle());
  PrintLine(VersionText(kProgramVersion));
}

void ShowHelp(const std::string& programName, const Edition& edition) {
  if (!OpenConsole()) return;
  SetConsoleTitle(ProductTitle());
  for (const std::string& line : HelpLines(programName, edition)) PrintLine(line);
}

}  // namespace quillmark
