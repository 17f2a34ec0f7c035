/*
 * Checks how masks and per-file values turn into file names, watermark texts, output paths and
 * file times. The fixture holds the settings, setup and file values; masks and texts reach the
 * code under test through TokenValuesFor. What a test stores in these fields stays in force for
 * its later calls. Only the sub-folder and timestamp checks touch the disk, in temporary folders.
 */
#include "engine/job/naming.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "support/temp_folder.h"

namespace quillmark {
namespace {

struct Naming : ::testing::Test {
  Naming() {
    ApplyDefaultSettings(settings, true, Edition{}, {});
    setup.conversion = "jpg";
    setup.outputFolder = "/out/";
    // These values feed %bpp%, %width% and %height%, as in a_24_1024x768.
    file.bitDepth = 24, file.outputWidth = 1024, file.outputHeight = 768;
  }
  std::string Name(const std::string& mask, const std::string& input, MaskNumbers masks = {}) {
    settings.filenameMask = mask;
    file.inputFile = input;
    return ExpandFilenameMask(settings, TokenValuesFor(setup, file, masks));
  }
  Settings settings;
  JobSetup setup;
  FileValues file;
};

TEST_F(Naming, FilenameMasks) {
  struct Case {
    const char* mask;
    const char* input;
    MaskNumbers masks;
    const char* name;
  };
  // Literal mask text comes out in lower case (IMG_ as img_), while a token's value keeps its case
  // unless [U], [l] or [t] changes it. An empty mask gives the input's name with the new
  // extension. Numbers have five characters: 42 is padded to 00042, and 100000 is cut to its first
  // five, 10000.
  const Case cases[] = {
      {"%filename%.%ext%", "/in/Photo 1.BMP", {}, "Photo 1.jpg"},
      {"IMG_%N%_%FileName[U]%.%EXT[U]%", "/in/Beach.bmp", {7, 1}, "img_00001_BEACH.JPG"},
      {"%filename[t]%.%ext[t]%", "/in/bEACH.bmp", {}, "Beach.Jpg"},
      {"%filename[l]%-%filename[u]%", "/in/Été.bmp", {}, "été-ÉTÉ"},
      {"", "/in/holiday.2020.bmp", {}, "holiday.2020.jpg"},
      {"%filename%", "/in/noext", {}, "noext"},
      {"%filename%.%ext%", "/in/.bmp", {}, ".jpg"},
      {"%rnd%_%n%.%ext%", "/in/a.bmp", {42, 100000}, "00042_10000.jpg"},
      {"%filename%_%bpp%_%width%x%height%.%ext%", "/in/a.bmp", {}, "a_24_1024x768.jpg"},
      // A value holding a later token gets it replaced too.
      {"%filename%.%ext%", "/in/a%n%.bmp", {1, 3}, "a00003.jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(Name(c.mask, c.input, c.masks), c.name) << c.mask;
}

TEST_F(Naming, DateTokensUseTheLocalClock) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char expected[32];
  std::strftime(expected, sizeof expected, "%Y-%m-%d", &local);
  EXPECT_EQ(Name("%yyyy%-%mm%-%dd%", "/in/a.bmp"), expected);
  // Only the length is compared, 2 + 2 + 2 digits, because the clock may move on between two
  // readings.
  EXPECT_EQ(Name("%hh%%ii%%ss%", "/in/a.bmp").size(), 6u);
}

// Unlike a filename mask, the text outside the tokens is left as typed. Tokens match in either
// case, and a lone % or an unknown token such as %EOL% stays in the text.
TEST_F(Naming, WatermarkTextKeepsItsCase) {
  file.inputFile = "/in/cat.bmp";
  const auto expand = [&](const std::string& text) {
    settings.text = text;
    return ExpandWatermarkText(settings, TokenValuesFor(setup, file, {}));
  };
  EXPECT_EQ(expand("Photo %FILENAME% (%width%x%height%)"), "Photo cat (1024x768)");
  EXPECT_EQ(expand("100% sure"), "100% sure");
  EXPECT_EQ(expand("Line %EOL% %Ext[U]%"), "Line %EOL% JPG");
}

TEST_F(Naming, OutputPathAndSubfolders) {
  file.inputFile = "/in/2019/summer/a.bmp";
  file.relativeFolder = "2019/summer/";
  settings.filenameMask = "%filename%.%ext%";
  EXPECT_EQ(BuildOutputPath(settings, setup, file, {}), "/out/2019/summer/a.jpg");
  settings.keepSubfolders = 0;
  EXPECT_EQ(BuildOutputPath(settings, setup, file, {}), "/out/a.jpg");
  // Sub-folders of the mask stay inside the output folder; nothing leads out.
  struct Case {
    const char* mask;
    const char* relative;
    std::optional<std::string> path;
  };
  // Dots are resolved after the relative folder is put in front: ../ with 2019/ climbs back to
  // /out/, but with no relative folder it would leave /out/ and gives nullopt. A leading slash
  // does not make the mask absolute.
  const Case cases[] = {
      {"sub/%filename%.%ext%", "", "/out/sub/a.jpg"},
      {"./x/../%filename%.%ext%", "2019/", "/out/2019/a.jpg"},
      {"../%filename%.%ext%", "2019/", "/out/a.jpg"},
      {"../%filename%.%ext%", "", std::nullopt},
      {"../../../../tmp/x.%ext%", "2019/", std::nullopt},
      {"/etc/x.%ext%", "", "/out/etc/x.jpg"},
      {"%filename%/", "", "/out/a/"},
  };
  settings.keepSubfolders = 1;
  for (const Case& c : cases) {
    settings.filenameMask = c.mask, file.relativeFolder = c.relative;
    EXPECT_EQ(BuildOutputPath(settings, setup, file, {}), c.path) << c.mask;
  }

  const test::TempFolder folder;
  EnsureOutputSubfolders(folder.Path() + "/", "2019/summer/");
  EXPECT_TRUE(std::filesystem::is_directory(folder / "2019/summer"));
  EnsureOutputSubfolders(folder.Path() + "/", "2019/summer/");  // already there
}

TEST_F(Naming, TimestampsChangeOnlyTheModificationTime) {
  const test::TempFolder folder;
  const std::string input = folder.Write("in.bmp", "x");
  const std::string output = folder.Write("out.jpg", "y");
  const timespec old[2] = {{1000000000, 0}, {1100000000, 0}};
  utimensat(AT_FDCWD, input.c_str(), old, 0);
  // FileTime counts nanoseconds here, so the seconds set on the input above are scaled by a
  // billion.
  const std::optional<FileTime> modified = FileTime{1100000000} * 1'000'000'000;
  // The output gets times that differ from the input's, so a wrongly copied or changed access time
  // would show.
  const timespec access[2] = {{1200000000, 0}, {1300000000, 0}};
  utimensat(AT_FDCWD, output.c_str(), access, 0);
  const auto times = [&] {
    struct stat info {};
    stat(output.c_str(), &info);
    return std::make_pair(info.st_atim.tv_sec, info.st_mtim.tv_sec);
  };

  settings.fileTimestamp = TimestampKind::Current;
  ApplyOutputTimestamp(settings, modified, output);
  EXPECT_EQ(times(), std::make_pair(time_t{1200000000}, time_t{1300000000}));
  settings.fileTimestamp = TimestampKind::Original;
  ApplyOutputTimestamp(settings, modified, output);
  EXPECT_EQ(times(), std::make_pair(time_t{1200000000}, time_t{1100000000}));

  // A custom date is local wall-clock time counted as if it were UTC.
  settings.fileTimestamp = TimestampKind::Custom;
  // Noon on 5 March 2024, as years count from 1900 and months from 0. mktime runs first, while
  // tm_isdst is still -1 and the library decides on daylight saving; timegm then reads the same
  // fields as UTC, giving 1709640000. In a zone one hour ahead of UTC the file must get
  // 1709636400.
  std::tm wallClock{};
  wallClock.tm_year = 124, wallClock.tm_mon = 2, wallClock.tm_mday = 5, wallClock.tm_hour = 12;
  wallClock.tm_isdst = -1;
  const std::time_t instant = std::mktime(&wallClock);
  settings.customTimestamp = static_cast<int32_t>(timegm(&wallClock));
  ApplyOutputTimestamp(settings, modified, output);
  EXPECT_EQ(times(), std::make_pair(time_t{1200000000}, instant));
}

}  // namespace
}  // namespace quillmark
