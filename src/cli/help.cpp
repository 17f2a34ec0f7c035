#include "cli/help.h"

#include <random>
#include <string_view>

#include "engine/product.h"
#include "platform/console.h"

namespace quillmark {
namespace {

// What fills a line's %s2%.
enum class Second { None, InputFormat, OutputFormat };

struct HelpLine {
  std::string_view text;  // %s1% is the program name
  Second second = Second::None;
};

constexpr HelpLine kHelp[] = {
    {" "},
    {"Usage: %s1% -i <filename> [options]"},
    {" "},
    {"  %s1% -i example.%s2%", Second::InputFormat},
    {"  %s1% -i /tmp/example.%s2%", Second::InputFormat},
    {"  %s1% -i /tmp/example.%s2% -o ~/converted", Second::InputFormat},
    {"  %s1% -i /tmp/filelist.txt"},
    {"  %s1% -i /tmp/ -o ~/converted --jpg-quality=95"},
    {"  %s1% -i /tmp/ -o ~/converted -c %s2% --jpg-quality=95", Second::OutputFormat},
    {" "},
    {"Options:"},
    {" "},
    {"  -h, -?, --help            Display this help and exit"},
    {"  -i FILE, --input=FILE     Set input file/list/folder"},
    {"  -o PATH, --output=PATH    Set output folder"},
    {"  -c STR, --conversion=STR  Set output extension, STR = (jpg | bmp | ...)"},
    {" "},
    {"Advanced options:"},
    {" "},
    {"  --width=NUM               Set output image width"},
    {"  --height=NUM              Set output image height"},
    {"  --filename-mask=STR       Define output filename format"},
    {"  --flip-horizontal         Flip output image horizontally"},
    {"  --flip-vertical           Flip output image vertically"},
    {"  --brightness=NUM          Set output image brightness, NUM = -100..100"},
    {"  --contrast=NUM            Set output image contrast, NUM = -100..100"},
    {"  --gamma=NUM               Set output image gamma, NUM = 0.01..9.99"},
    {"  --invert                  Invert output image"},
    {"  --greyscale               Greyscale output image"},
    {"  --profile=FILE            Set configuration file with required settings"},
    {"    ...                     Refer documentation for all available options"},
    {" "},
    {"Other options:"},
    {" "},
    {"  -q, --quiet               Don't print status messages to stdout"},
    {"  -d, --debug               Print debug information to stdout"},
    {"  -p, --pause               Pause at exit"},
    {"  -v, --version             Display version information and exit"},
};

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
  for (const HelpLine& line : kHelp) {
    std::string second;
    if (line.second == Second::InputFormat) second = RandomInputFormat(edition);
    if (line.second == Second::OutputFormat && !edition.outputFormats.empty()) {
      second = edition.outputFormats.front();
    }
    lines.push_back(FillPlaceholders(line.text, programName, second));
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
