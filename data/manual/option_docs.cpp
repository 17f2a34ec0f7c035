// The option documentation writer: run at build time, it walks the option
// table and writes the OPTIONS section of the man page into its template
// and the bash completion, so that an option added to the table appears in
// both with its value, its range and its meaning.
// Usage: option_docs MAN_TEMPLATE MAN_PAGE COMPLETION
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <variant>

#include "cli/options.h"
#include "engine/settings/settings.h"
#include "platform/text.h"

namespace quillmark {
namespace {

// The man page's own escape for the hyphens of option names.
std::string Roff(std::string_view text) {
  // One pass over the text keeps the backslashes added here from being escaped again: "--a"
  // becomes "\-\-a", and a backslash in the text becomes "\e".
  std::string escaped;
  for (const char c : text) {
    if (c == '-') escaped += '\\';
    if (c == '\\') escaped += "\\e";
    else escaped += c;
  }
  return escaped;
}

// What the value of the option is called in its synopsis.
std::string ValueName(const OptionEntry& option) {
  // The job target is asked first because it names the value more closely than the kind does: an
  // output option says FOLDER whatever its kind. A target without a case here falls through to the
  // kind.
  switch (option.job) {
    case JobTarget::Output:
      return "FOLDER";
    case JobTarget::Conversion:
      return "EXT";
    case JobTarget::Profile:
    case JobTarget::Report:
      return "FILE";
    case JobTarget::Shard:
      return "K/N";
    default:
      break;
  }
  switch (option.kind) {
    case ValueKind::JobPath:
      return "PATH";
    case ValueKind::Integer:
    case ValueKind::Count:
      return "N";
    case ValueKind::Fraction:
      return "X";
    case ValueKind::Keyword:
      return "WORD";
    case ValueKind::Text:
      return "TEXT";
    case ValueKind::Switch:
      // A switch ends at the empty return, which ManEntry takes to mean that no "=" belongs in the
      // synopsis.
      break;
  }
  return {};
}

const FieldValues* ValuesOf(const OptionEntry& option) {
  // Null for an option without a setting, so callers test it before they look inside. The pointer
  // leads into the field's own description; nothing is copied.
  return option.setting ? &DescribedField(*option.setting).values : nullptr;
}

// The words a keyword option takes, in lower case, each once.
std::vector<std::string> WordsOf(const OptionEntry& option) {
  std::vector<std::string> words;
  const FieldValues* values = ValuesOf(option);
  const auto* table = values ? std::get_if<KeywordTable>(values) : nullptr;
  // Past this line the option has a setting, since a table can only come from one; the dereference
  // below relies on that.
  if (!table || option.kind != ValueKind::Keyword) return words;
  std::set<std::string> seen;
  const std::string_view format = DescribedField(*option.setting).format;
  for (const Keyword& keyword : *table) {
    if (!NamesFormat(keyword, format)) continue;
    const std::string word = ToLower(keyword.word);
    // The set only tells whether a word is new, while the vector keeps the order of the table.
    // Words that differ in case alone have become equal by now and are listed once.
    if (seen.insert(word).second) words.push_back(word);
  }
  return words;
}

std::string Number(double value) {
  std::ostringstream text;
  // The stream's default format drops trailing zeros, so 100 gives "100" and 0.5 gives "0.5",
  // where std::to_string would give "100.000000".
  text << value;
  return text.str();
}

// The option's range or words, as a sentence; empty when it has neither.
std::string RangeOf(const OptionEntry& option) {
  const std::vector<std::string> words = WordsOf(option);
  // Words win over a range. The sentence starts with a space because ManEntry appends it straight
  // to the meaning: the words a and b give " One of: a, b."
  if (!words.empty()) {
    std::string sentence = " One of:";
    for (size_t i = 0; i < words.size(); ++i) sentence += (i ? ", " : " ") + words[i];
    return sentence + ".";
  }
  const FieldValues* values = ValuesOf(option);
  const auto* range = values ? std::get_if<ValueRange>(values) : nullptr;
  // A setting may have a range although its option takes no number; switches and keywords
  // therefore get no sentence from it.
  if (!range || option.kind == ValueKind::Switch || option.kind == ValueKind::Keyword) return {};
  return " From " + Number(range->min) + " to " + Number(range->max) + ".";
}

std::string MeaningOf(const OptionEntry& option) {
  if (!option.meaning.empty()) return std::string(option.meaning);
  const std::string format = option.setting ? ToUpper(DescribedField(*option.setting).format) : std::string();
  return "An option of the " + format + " format, which this edition neither reads nor writes: accepted and kept.";
}

std::string ManEntry(const OptionEntry& option) {
  const std::string value = ValueName(option);
  std::string synopsis;
  if (!option.shortName.empty()) {
    synopsis = "\\fB" + Roff(option.shortName) + "\\fR";
    // Only a JobPath option shows its value after the short name as well, set off by a space: -x
    // and --ex with the value PATH read "-x PATH, --ex=PATH" on the page.
    if (option.kind == ValueKind::JobPath) synopsis += " \\fI" + value + "\\fR";
    synopsis += ", ";
  }
  synopsis += "\\fB" + Roff(option.longName) + "\\fR";
  if (!value.empty()) synopsis += "=\\fI" + value + "\\fR";
  std::string meaning = MeaningOf(option) + RangeOf(option);
  // A line that starts with a dot would be taken for a request.
  if (meaning.starts_with('.')) meaning.insert(0, "\\&");
  // The macro .TP takes the next line as the tag and what follows as its indented text, so the
  // synopsis must stay on one line, ahead of the meaning.
  return ".TP\n" + synopsis + "\n" + meaning + "\n";
}

bool WriteManPage(const std::string& templatePath, const std::string& path) {
  std::ifstream in(templatePath);
  std::stringstream page;
  page << in.rdbuf();
  std::string text = page.str();
  const size_t marker = text.find("@OPTIONS@\n");
  // This return comes before the output is opened, so a missing template or marker leaves an
  // existing page as it was.
  if (!in || marker == std::string::npos) return false;
  std::string options;
  for (const OptionEntry& option : OptionTable()) options += ManEntry(option);
  // 10 is the length of the marker with its line break, 9 + 1. Both numbers change together if the
  // marker does. Each entry ends its own line, so the template goes on at the start of a line.
  text.replace(marker, 10, options);
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out);
}

// The completion: options with "=" complete without a space, their values
// after the "=": files, folders or the words of keyword options.
bool WriteCompletion(const std::string& path) {
  std::string names;
  for (const CommandEntry& command : CommandTable()) {
    for (const std::string_view name : command.names) {
      if (!name.empty()) names += (names.empty() ? "" : " ") + std::string(name);
    }
  }
  std::string files, folders, keywords;
  for (const OptionEntry& option : OptionTable()) {
    const bool takesValue = option.kind != ValueKind::Switch;
    if (!option.shortName.empty()) names += " " + std::string(option.shortName);
    names += " " + std::string(option.longName) + (takesValue ? "=" : "");
    // The names are joined with "|" to serve as a pattern of the script's case statement, where
    // both forms share one branch.
    std::string forms = std::string(option.longName);
    if (!option.shortName.empty()) forms += "|" + std::string(option.shortName);
    if (option.job == JobTarget::Output) {
      // The first entry goes in without a "|". Each of the two lists becomes a case pattern, so
      // the table must hold at least one option for each, or bash cannot parse the script.
      folders += folders.empty() ? forms : "|" + forms;
    } else if (option.job == JobTarget::Input || option.job == JobTarget::Profile ||
               option.job == JobTarget::Report || option.longName == "--wm-image") {
      files += files.empty() ? forms : "|" + forms;
    }
    std::vector<std::string> words = WordsOf(option);
    if (option.job == JobTarget::Conversion) words = {"jpg"};
    // Without a branch of its own an option leaves the script's words empty, and nothing is
    // offered for its value.
    if (words.empty()) continue;
    keywords += "    " + forms + ") words=\"";
    for (size_t i = 0; i < words.size(); ++i) keywords += (i ? " " : "") + words[i];
    keywords += "\" ;;\n";
  }
  std::ofstream out(path);
  // The names and words land inside double quotes in the script, so they must not contain quotes,
  // "$" or backticks. The short options that take the next word are listed by hand below, and a
  // new one has to be added there. Bash takes the first branch that matches: folders, then files,
  // then words.
  out << "# bash completion for quillmark, written from its option table at build time\n"
         "_quillmark() {\n"
         "  local current=${COMP_WORDS[COMP_CWORD]} option=\"\" words=\"\"\n"
         "  # Bash splits --option=value at the \"=\": the option stands one or two words back.\n"
         "  if [[ $current == \"=\" ]]; then\n"
         "    option=${COMP_WORDS[COMP_CWORD-1]} current=\"\"\n"
         "  elif (( COMP_CWORD > 1 )) && [[ ${COMP_WORDS[COMP_CWORD-1]} == \"=\" ]]; then\n"
         "    option=${COMP_WORDS[COMP_CWORD-2]}\n"
         "  elif (( COMP_CWORD > 0 )) && [[ $current != -* ]]; then\n"
         "    # The short options take their value as the next word.\n"
         "    case ${COMP_WORDS[COMP_CWORD-1]} in\n"
         "      -i|-o|-c|-t) option=${COMP_WORDS[COMP_CWORD-1]} ;;\n"
         "    esac\n"
         "  fi\n"
         "  if [[ -z $option ]]; then\n"
         "    if [[ $current == -* ]]; then\n"
         "      COMPREPLY=($(compgen -W \""
      << names
      << "\" -- \"$current\"))\n"
         "      [[ ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null\n"
         "    else\n"
         "      compopt -o filenames 2>/dev/null\n"
         "      COMPREPLY=($(compgen -f -- \"$current\"))\n"
         "    fi\n"
         "    return 0\n"
         "  fi\n"
         "  case $option in\n"
      << "    " << folders << "|-t) compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- \"$current\")); return 0 ;;\n"
      << "    " << files << ") compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$current\")); return 0 ;;\n"
      << keywords
      << "  esac\n"
         "  COMPREPLY=($(compgen -W \"$words\" -- \"$current\"))\n"
         "}\n"
         "complete -F _quillmark quillmark\n";
  return static_cast<bool>(out);
}

}  // namespace
}  // namespace quillmark

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: option_docs MAN_TEMPLATE MAN_PAGE COMPLETION\n", stderr);
    return 2;
  }
  // The completion is written only once the man page has succeeded; a failure of either gives exit
  // code 1, which a build step can stop on.
  return quillmark::WriteManPage(argv[1], argv[2]) && quillmark::WriteCompletion(argv[3]) ? 0 : 1;
}
