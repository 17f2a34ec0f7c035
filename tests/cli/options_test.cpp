/*
 * Tests how command-line parameters and profiles turn into settings, a job request and run flags.
 * The parser tests go through Parse, which runs one parameter list over fresh console defaults and
 * keeps the results; the Profile tests first write an INI file to a temporary folder and then hand
 * its path to the parser or the loader. Others cover what is read from the parameters apart from
 * the settings: shards, lock names, the role of a start and the paths to open. The rest hold the
 * manual and the man page against the option table and run the completion function in bash.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "support/temp_folder.h"

namespace quillmark {
namespace {

// Runs the parse loop over `parameters` against fresh command-line defaults.
struct Parse {
  // The defaults must be in place before the parse, which writes over them in settings and
  // request; the error and flags come back as its result. The parse reads the member, since given
  // has been moved from.
  explicit Parse(Parameters given) : parameters(std::move(given)) {
    ApplyDefaultSettings(settings, true, Edition{}, {});
    const ParsedOptions parsed = ParseOptions(parameters, settings, request);
    error = parsed.error;
    flags = parsed.flags;
  }
  Parameters parameters;
  Settings settings;
  JobRequest request;
  RunFlags flags;
  std::string error;
};

TEST(Parameters, NameAndValue) {
  // Outer spaces are dropped, the name is put in capitals, and the first = divides it from the
  // value, so 85=x stays whole. A parameter without = is its own value, and an index past the end
  // gives an empty one. The single-dash -i=x.bmp is not divided at all.
  const Parameters p{" --Jpg-Quality=85=x ", "-i", "plain", "--flag", "--empty="};
  EXPECT_EQ(OptionName(p, 0), "--JPG-QUALITY");
  EXPECT_EQ(OptionValue(p, 0), "85=x");
  EXPECT_EQ(OptionName(p, 1), "-I");
  EXPECT_EQ(OptionName(p, 2), "");
  EXPECT_EQ(OptionValue(p, 2), "plain");
  EXPECT_EQ(OptionValue(p, 3), "--flag");
  EXPECT_EQ(OptionValue(p, 4), "");
  EXPECT_EQ(OptionValue(p, 5), "");
  EXPECT_EQ(OptionName(Parameters{"-i=x.bmp"}, 0), "-I=X.BMP");
}

TEST(Options, IntegerReading) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // $ starts a hexadecimal and % a binary number: $320 is 3*256 + 2*16 = 800. Reading stops at the
  // first character that is no digit of the base, so %102 gives binary 10, which is 2. Without
  // digits the result is 0, and a number too large ends at 2147483647.
  const Case cases[] = {{"$320", 800}, {"12abc", 12}, {"%101", 5},      {"-40", -40},
                        {" \t+7", 7},  {"$ff", 255},  {"abc", 0},       {"$", 0},
                        {"%102", 2},   {"$7FFFFFFFFF", 2147483647}, {"-$10", -16}};
  for (const Case& c : cases) EXPECT_EQ(ReadOptionInteger(c.text), c.value) << c.text;
}

TEST(Options, FractionReading) {
  struct Case {
    const char* text;
    double value;
  };
  // Just a sign, decimal digits and a point are read. Exponents, hexadecimal, inf and nan, which
  // strtod would accept, are not: 1e1 gives 1 and not 10. A comma ends the number too.
  const Case cases[] = {{"1.5", 1.5},  {" \t-0.25x", -0.25}, {"+3", 3},  {".5", 0.5},  {"2.", 2},
                        {"0x2", 0},    {"inf", 0},           {"nan", 0}, {"1e1", 1},   {"abc", 0},
                        {"-", 0},      {"", 0},              {"1,5", 1}, {"9.99", 9.99}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ReadOptionFraction(c.text), c.value) << c.text;
}

TEST(Options, ValuesReachTheirSettings) {
  const Parse parse({"--width=$320", "--jpg-save-as= PROGRESSIVE", "--png-compression=LZW",
                     "--brightness=-40", "--gamma=1.5", "--invert=0", "--dither=bayer8",
                     "--fr-solid-opacity=128", "--wm-font-color=ff0000", "--no-subfolders",
                     "--OUT-FOLDERS-NUMBER=3", "--wm-text-position=300", "--threshold=$1FF"});
  const Settings& s = parse.settings;
  EXPECT_EQ(parse.error, "");
  EXPECT_EQ(s.doImageResize, 1);
  EXPECT_EQ(s.imageWidth, 800);
  EXPECT_EQ(s.jpgSaveAs, JpegEncoding::Progressive);
  EXPECT_EQ(ChoiceIndex(s.pngCompression), 6);  // every compression word is taken
  EXPECT_EQ(s.doImageColorCorrection, 1);
  EXPECT_EQ(s.imageBrightness, -40);
  EXPECT_FLOAT_EQ(s.imageGamma, 1.5f);
  // The value is not looked at: --invert=0 switches inverting on.
  EXPECT_EQ(s.imageInvert, 1);
  EXPECT_EQ(s.doImageDither, 1);
  EXPECT_EQ(s.imageDitherAlgorithm, DitherAlgorithm::Bayer8);
  EXPECT_EQ(s.solidOpacity, 128);
  EXPECT_EQ(s.doFrame, FrameKind::None);  // opacity alone does not draw a frame
  EXPECT_EQ(s.fontColor, "ff0000");
  EXPECT_EQ(s.keepSubfolders, 0);
  EXPECT_EQ(s.outFoldersNumber, 5);  // not an option
  EXPECT_EQ(s.textPosition, Position::TopLeft);  // not a word of the table
  EXPECT_EQ(s.imageThreshold, 511);
}

TEST(Options, OneByteSettingsKeepTheLowBits) {
  EXPECT_EQ(Parse({"--rotation-type=advanced"}).settings.imageRotationType, RotationKind::Advanced);
  // The later of the two options decides the kind of watermark, while the picture and the text
  // both stay in their fields, as the next case shows.
  EXPECT_EQ(Parse({"--wm-text=Hi", "--wm-image=logo.png"}).settings.doWatermark, WatermarkKind::Image);
  const Parse later({"--wm-image=logo.png", "--wm-text=Hello"});
  EXPECT_EQ(later.settings.doWatermark, WatermarkKind::Text);
  EXPECT_EQ(later.settings.image, "logo.png");
  EXPECT_EQ(later.settings.text, "Hello");
}

TEST(Options, JobAndRunOptions) {
  // Short options take the next parameter as their value and long ones the text behind =, in
  // capitals or not. --PAUSE=no still sets the pause, since the switch ignores its value.
  const Parse parse({"-I", "pics/", "--output=out dir", "-c", "jpg", "-d", "-q", "--PAUSE=no"});
  EXPECT_EQ(parse.error, "");
  EXPECT_TRUE(parse.flags.fromCommandLine);
  EXPECT_EQ(parse.request.input, "pics/");
  EXPECT_EQ(parse.request.outputFolder, "out dir");
  EXPECT_EQ(parse.request.conversion, "jpg");
  EXPECT_TRUE(parse.request.debug);
  EXPECT_TRUE(parse.flags.quiet);
  EXPECT_TRUE(parse.flags.pause);
}

TEST(Options, RejectedValues) {
  // A long option needs = with text behind it, a short one a following parameter, and these texts
  // may not look like an option. A negative number for a numeric option is different:
  // --brightness=-40 passes above.
  const std::vector<Parameters> rejected = {
      {"--jpg-quality", "85"}, {"--jpg-quality="},  {"--input", "x.bmp"},
      {"-i"},                  {"-o", "-x"},        {"--wm-text=--x"},
      {"--input=-x"},          {"--profile="},
  };
  for (const Parameters& parameters : rejected) {
    const Parse parse(parameters);
    EXPECT_EQ(parse.error, kIncorrectParameters) << parameters[0];
  }
  const Parse input({"-i"});
  EXPECT_TRUE(input.flags.fromCommandLine);  // set even when the value is rejected
  EXPECT_EQ(Parse({"--profile=missing.ini"}).error, kInvalidProfile);
  EXPECT_EQ(Parse({"-jpg-quality=85", "--unknown=1", "bare"}).error, "");
}

TEST(Options, EveryNameIsUniqueAndEveryOptionSetsADescribedField) {
  for (const OptionEntry& entry : OptionTable()) {
    // The address must be that of this very entry: if two entries shared a name, the search would
    // return the same one for both, and the other would fail here.
    EXPECT_EQ(FindOption(ToUpper(entry.longName)), &entry) << entry.longName;
    if (!entry.shortName.empty()) {
      EXPECT_EQ(FindOption(ToUpper(entry.shortName)), &entry);
    }
    // An option acts on the job or run, or sets a field of the table; a
    // keyword option takes the words of its field.
    EXPECT_NE(entry.job == JobTarget::None, !entry.setting) << entry.longName;
    if (!entry.setting) continue;
    const FieldDescriptor* field = FindSettingsField(*entry.setting);
    ASSERT_NE(field, nullptr) << entry.longName;
    EXPECT_EQ(entry.kind == ValueKind::Keyword, std::holds_alternative<KeywordTable>(field->values))
        << entry.longName;
    if (entry.enable) {
      EXPECT_NE(FindSettingsField(*entry.enable), nullptr) << entry.longName;
    }
  }
}

class Profile : public ::testing::Test {
 protected:
  std::string Write(std::string_view content) { return folder.Write("p.ini", content); }
  test::TempFolder folder;
};

TEST_F(Profile, KeysApplyWithTheProfileDifferences) {
  // A profile differs from the command line. The byte order mark is skipped, an empty --width
  // counts as 0 and still switches resizing on, and the output folder is ignored. The solid
  // opacity goes by --wm-solid-opacity here, so the 8 under --fr-solid-opacity leaves the 9 alone.
  // The mask loses two quotes in front and one behind.
  const std::string path = Write(
      "\xEF\xBB\xBF[CLI]\r\n--JPG-QUALITY = 70\r\n--invert = 0\r\n--width =\r\n"
      "--filename-mask = \"\"%filename% small.%ext%\"\r\n--wm-solid-opacity = 9\r\n"
      "--fr-solid-opacity = 8\r\n--no-subfolders = 1\r\n-o = elsewhere\r\n--output = x\r\n"
      "--profile = p.ini\r\n--unknown = 3\r\n--wm-text-position=bottomleft\r\n");
  const Parse parse({"--profile=" + path});
  const Settings& s = parse.settings;
  EXPECT_EQ(parse.error, "");
  EXPECT_EQ(s.jpgQuality, 70);
  EXPECT_EQ(s.imageInvert, 1);
  EXPECT_EQ(s.doImageColorCorrection, 1);
  EXPECT_EQ(s.doImageResize, 1);
  EXPECT_EQ(s.imageWidth, 0);
  EXPECT_EQ(s.filenameMask, "%filename% small.%ext%");
  EXPECT_EQ(s.solidOpacity, 9);
  EXPECT_EQ(s.keepSubfolders, 0);
  EXPECT_EQ(s.textPosition, Position::BottomLeft);
  EXPECT_EQ(parse.request.outputFolder, "");
}

TEST_F(Profile, AKeyGivenTwiceTakesItsFirstValueBothTimes) {
  // Keys take effect in file order, but a value is looked up by name without regard to case, and
  // the first match wins. So the last line applies text A again, after the picture, and turns the
  // kind back to text.
  const std::string path = Write("[CLI]\n--JPG-QUALITY = 70\n--wm-text = A\n--wm-image = logo.png\n"
                                 "--jpg-quality = 80\n--WM-TEXT = B\n");
  const Settings s = Parse({"--profile=" + path}).settings;
  EXPECT_EQ(s.jpgQuality, 70);
  EXPECT_EQ(s.text, "A");
  EXPECT_EQ(s.doWatermark, WatermarkKind::Text);  // the later key still decides the kind
}

TEST_F(Profile, LaterOptionsWin) {
  const std::string path = Write("[cli]\n--JPG-QUALITY = 70\n");
  EXPECT_EQ(Parse({"--profile=" + path, "--jpg-quality=80"}).settings.jpgQuality, 80);
  EXPECT_EQ(Parse({"--jpg-quality=80", "--profile=" + path}).settings.jpgQuality, 70);
}

TEST_F(Profile, FilesWithoutTheGroupOrUnreadable) {
  Settings settings;
  ApplyDefaultSettings(settings, true, Edition{}, {});
  EXPECT_TRUE(LoadCliProfile(Write("[Other]\n--JPG-QUALITY = 70\n"), settings));
  // The length is given because a plain C string would stop at the first of the three zeros: 8
  // bytes before them make 11. A file without the group counts as loaded but changes nothing,
  // which the 95 below confirms.
  EXPECT_TRUE(LoadCliProfile(Write(std::string("\x89PNG\r\n\x1A\n\0\0\0", 11)), settings));
  EXPECT_EQ(settings.jpgQuality, 95);
  EXPECT_FALSE(LoadCliProfile("", settings));
  EXPECT_FALSE(LoadCliProfile(folder.Path(), settings));
  EXPECT_FALSE(LoadCliProfile(folder / "missing.ini", settings));
}

}  // namespace
}  // namespace quillmark

namespace quillmark {
namespace {

// The manual that F1 opens names every option of the table.
TEST(Options, TheManualNamesEveryOption) {
  const std::string manual = test::ReadFile(QUILLMARK_MANUAL);
  for (const OptionEntry& option : OptionTable()) {
    // With the tags in the search, an entry for --height-unit does not pass for --height.
    EXPECT_NE(manual.find("<code>" + std::string(option.longName) + "</code>"), std::string::npos) << option.longName;
  }
}

}  // namespace
}  // namespace quillmark

namespace quillmark {
namespace {

TEST(Options, ShardsAreReadAndLockedApart) {
  // Outer spaces are allowed and the index must be below the count: 2/3 is the last of three
  // shards, while 2/2 is out of range.
  const struct {
    const char* text;
    bool valid;
    uint32_t index, count;
  } cases[] = {{"0/2", true, 0, 2}, {" 2/3 ", true, 2, 3}, {"2/2", false, 0, 0}, {"1/0", false, 0, 0},
               {"a/2", false, 0, 0}, {"1", false, 0, 0},   {"-1/2", false, 0, 0}, {"1/2x", false, 0, 0}};
  for (const auto& c : cases) {
    const std::optional<Shard> shard = ReadShard(c.text);
    ASSERT_EQ(shard.has_value(), c.valid) << c.text;
    if (shard) {
      EXPECT_EQ(shard->index, c.index);
      EXPECT_EQ(shard->count, c.count);
    }
  }
  // Without a shard or a watch the name leaves the job out, so plain runs share one lock whatever
  // their folders.
  EXPECT_EQ(InstanceLockName({"-i", "x.bmp"}), "Quillmark 2.9");
  // Each shard of each job locks apart: the same folders under any
  // spelling of the options make the same job.
  const std::string shard = InstanceLockName({"-i", "in", "-o", "out", "--SHARD=1/4"});
  EXPECT_TRUE(shard.starts_with("Quillmark 2.9 shard 1 of 4 job ")) << shard;
  EXPECT_EQ(InstanceLockName({"--output=out", "--input=in", "--shard=1/4"}), shard);
  EXPECT_NE(InstanceLockName({"-i", "in", "-o", "out", "--SHARD=2/4"}), shard);
  EXPECT_NE(InstanceLockName({"-i", "other", "-o", "out", "--SHARD=1/4"}), shard);
  EXPECT_NE(InstanceLockName({"-i", "in", "-o", "elsewhere", "--SHARD=1/4"}), shard);
  // A watch locks apart from runs and the window, and from the watches of
  // other jobs.
  const std::string watch = InstanceLockName({"-i", "in", "-o", "out", "--watch"});
  EXPECT_TRUE(watch.starts_with("Quillmark 2.9 watch job ")) << watch;
  EXPECT_NE(InstanceLockName({"-i", "in", "-o", "elsewhere", "--watch"}), watch);
}

// Who a start is, as a second start refused by its lock tells it; only
// console runs say so when refused.
TEST(Options, EachStartNamesItselfInTheLock) {
  // -t counts as a start of the window, and -v beside -i as a console run that stays silent when
  // refused. Shards and watches name their kind, which fits the narrower lock they take.
  const struct {
    Parameters parameters;
    std::string_view who;
    bool consoleRun;
  } cases[] = {
      {{}, "the program's window", false},
      {{"a.bmp", "--jpg-quality=50"}, "the program's window", false},
      {{"-t", "shots"}, "the program's window", false},
      {{"-v", "-i", "a.bmp"}, "a console run of the program", false},
      {{"-q", "--input=a.bmp"}, "a console run of the program", true},
      {{"-i", "in", "--shard=1/4"}, "a run of the same shard of this job", true},
      {{"-i", "in", "--watch"}, "a watch of the same job", true},
  };
  for (const auto& c : cases) {
    const InstanceRole role = RoleOf(c.parameters);
    EXPECT_EQ(role.holder.who, c.who);
    EXPECT_EQ(role.consoleRun, c.consoleRun);
  }
}

// What a file manager's "Open With" passes is listed by the window; options,
// their values and what does not exist are not.
TEST(Options, TheWindowOpensTheFilesAndFoldersNamed) {
  test::TempFolder folder;
  const std::string a = folder.Write("a.bmp", "x"), b = folder.Write("sub/b.bmp", "x");
  const struct {
    Parameters parameters;
    std::vector<std::string> paths;
  } cases[] = {
      {{a, folder / "sub"}, {a, folder / "sub"}},
      {{"--jpg-quality=50", a, folder / "gone.bmp"}, {a}},
      {{"-o", folder / "sub", b}, {b}},
      {{"-i", a}, {}},       // a console run
      {{"-t", folder.Path()}, {}},  // a command
  };
  for (const auto& [parameters, paths] : cases) EXPECT_EQ(PathsToOpen(parameters), paths) << parameters.front();
}

}  // namespace
}  // namespace quillmark

namespace quillmark {
namespace {

// The man page gives every option with "=" and a meaning of its own.
TEST(Options, TheManPageGivesEveryOptionItsMeaning) {
  const std::string page = test::ReadFile(QUILLMARK_MAN_PAGE);
  EXPECT_EQ(page.find("see the manual"), std::string::npos);
  for (const OptionEntry& option : OptionTable()) {
    std::string escaped;
    // The page is roff, where the hyphens of an option are written with a backslash in front.
    // Behind the name comes = for options with a value and the line's end for switches.
    for (const char c : option.longName) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    const std::string synopsis = "\\fB" + escaped + "\\fR" + (option.kind == ValueKind::Switch ? "\n" : "=");
    EXPECT_NE(page.find(synopsis), std::string::npos) << option.longName;
  }
}

// The completion function, called as bash calls it: the words of the line
// so far (bash splits "--option=value" at "="), and the word completed.
std::vector<std::string> Complete(const test::TempFolder& folder, const std::vector<std::string>& words) {
  // The words go between single quotes, so they must not hold one themselves.
  std::string script = "cd '" + folder.Path() + "'\nsource '" QUILLMARK_COMPLETION "'\nCOMP_WORDS=(";
  for (const std::string& word : words) script += " '" + word + "'";
  // The word completed is the last one, so words must not be empty. Without answers printf still
  // prints one empty line, which the loop below drops.
  script += " )\nCOMP_CWORD=" + std::to_string(words.size() - 1) + "\n_quillmark\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
  // Error output joins the answers, so a message from bash makes the comparison fail instead of
  // going unseen.
  const std::string command = "bash '" + folder.Write(".complete.sh", script) + "' 2>&1";
  std::vector<std::string> lines;
  FILE* pipe = popen(command.c_str(), "r");
  char line[4096];
  while (pipe && fgets(line, sizeof line, pipe)) {
    std::string text(line);
    if (text.ends_with('\n')) text.pop_back();
    if (!text.empty()) lines.push_back(text);
  }
  if (pipe) pclose(pipe);
  std::ranges::sort(lines);
  return lines;
}

TEST(Options, TheCompletionGivesCommandLinesThatWork) {
  const test::TempFolder folder;
  folder.Write("pictures.bmp", "");
  folder.Write("pics/a.bmp", "");
  folder.Write("other.txt", "");
  using Lines = std::vector<std::string>;
  // Names that take a value come back with = and switches without it. --output and -o offer just
  // the folder, --input, -i and --report files as well, and --width, which has no fixed words,
  // nothing. The expected lists are in byte order, because Complete sorts its lines.
  const struct {
    std::vector<std::string> words;
    Lines expected;
  } cases[] = {
      {{"quillmark", "--inp"}, {"--input="}},
      {{"quillmark", "--he"}, {"--height-unit=", "--height=", "--help"}},
      {{"quillmark", "--vers"}, {"--version"}},
      {{"quillmark", "-?"}, {"-?"}},
      {{"quillmark", "--keep-asp"}, {"--keep-aspect-ratio"}},
      {{"quillmark", "--wm-solid-op"}, {}},  // a name that only profiles know
      {{"quillmark", "--input", "=", "pi"}, {"pics", "pictures.bmp"}},
      {{"quillmark", "--output", "=", ""}, {"pics"}},
      {{"quillmark", "-o", "p"}, {"pics"}},
      {{"quillmark", "-i", "o"}, {"other.txt"}},
      {{"quillmark", "--report", "=", "o"}, {"other.txt"}},
      {{"quillmark", "--jpg-chroma", "=", ""}, {"high", "low", "medium", "none"}},
      {{"quillmark", "--rotation-type", "=", "s"}, {"simple"}},
      {{"quillmark", "-c", ""}, {"jpg"}},
      {{"quillmark", "--width", "=", ""}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Complete(folder, c.words), c.expected) << c.words[1];
}

}  // namespace
}  // namespace quillmark
