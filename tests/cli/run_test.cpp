// Command-line runs: what a run prints and writes for folders, lists, damaged
// files, thread counts and bad values.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "cli/options.h"
#include "cli/report.h"
#include "support/command_line_run.h"
#include "engine/job/input_files.h"
#include "engine/job/job_runner.h"
#include "engine/settings/profile.h"
#include "support/bmp_builder.h"
#include "support/jobs.h"
#include "support/run_program.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;
using test::CommandLineRun;
using test::FolderContent;
using test::OutputLines;
using test::ProgramResult;
using test::StatusLines;

// Import goes by the file extension in any letter case, and an empty file is passed over before
// conversion starts. Of the five files here, the empty zero.bmp and note.png are left out of both
// counts, so the run ends with 3 of 3 and exit code 0.
TEST_F(CommandLineRun, FolderTreeConvertsIntoTheSameSubfolders) {
  Picture("in/a.bmp");
  Picture("in/sub/B.BMP");
  Picture("in/sub/deeper/c.Rle");
  Write("in/zero.bmp", "");
  Write("in/note.png", "not a picture");
  const ProgramResult result = Run({"-i", home / "in", "-o", Out()});
  EXPECT_EQ(StatusLines(result.out),
            (std::vector<std::string>{"Preparing...", "Importing...",
                                      "Import complete, new files added: 3", "Converting...",
                                      "Conversion complete", "Files converted: 3 of 3"}));
  // The output keeps the letter case of the base name and replaces the extension, so sub/B.BMP
  // gives sub/B.jpg.
  EXPECT_EQ(Outputs("out"), (std::vector<std::string>{"a.jpg", "sub/B.jpg", "sub/deeper/c.jpg"}));
  EXPECT_EQ(result.exitCode, 0);

  // This run writes into the folder the first one filled, yet out/c.jpg can come from this run
  // alone: the first put that picture at out/sub/deeper/c.jpg. The input's trailing slash must
  // make no difference.
  EXPECT_EQ(Run({"-q", "-i", home / "in/", "-o", Out(), "--no-subfolders"}).out, "");
  EXPECT_TRUE(fs::exists(home / "out/c.jpg"));
}

// Relative paths count from the current folder (the test's home), and an
// output folder that does not exist yet is made with its parents.
TEST_F(CommandLineRun, RelativePathsCountFromTheCurrentFolderAndOutputFoldersAreMade) {
  Picture("example.bmp");
  Picture("in/a.bmp");
  EXPECT_EQ(Run({"-q", "-i", "example.bmp"}).out, "");
  EXPECT_TRUE(fs::exists(home / "example.jpg"));
  const ProgramResult made = Run({"-i", "in", "-o", "new/out"});
  // Entry 1 follows "Preparing...". The relative name is reported as a full path with a closing
  // slash.
  EXPECT_EQ(StatusLines(made.out).at(1), "Created the output folder: " + (home / "new/out/"));
  EXPECT_EQ(Outputs("new/out"), std::vector<std::string>{"a.jpg"});
  // The folder exists by now, so no creation line comes between "Preparing..." and "Importing...".
  EXPECT_EQ(StatusLines(Run({"-i", "in", "-o", "new/out"}).out).at(1), "Importing...");
  // A dry run prints its plan even with -q, and must leave the disk as it was.
  const ProgramResult planned = Run({"-q", "-i", "in", "-o", "planned", "--dry-run"});
  EXPECT_EQ(OutputLines(planned.out).at(0), "Would create the output folder: " + (home / "planned/"));
  EXPECT_FALSE(fs::exists(home / "planned"));
}

TEST_F(CommandLineRun, BackslashesAndRepeatedFolderNamesAreOrdinaryNames) {
  // The literal holds one backslash, which is a plain character in a Linux file name and not a
  // separator.
  Picture("data/x\\y.bmp");
  Picture("data/backup/data/z.bmp");
  EXPECT_EQ(Run({"-q", "-i", home / "data", "-o", Out()}).out, "");
  // Just the leading input path is cut off. The second "data" in data/backup/data/z.bmp has to
  // survive, giving backup/data/z.jpg.
  EXPECT_EQ(Outputs("out"), (std::vector<std::string>{"backup/data/z.jpg", "x\\y.jpg"}));
  EXPECT_FALSE(fs::exists(home / "out/x\\"));
  // Without -o the output goes beside the input.
  EXPECT_EQ(Run({"-q", "-i", home / "data/x\\y.bmp"}).out, "");
  EXPECT_TRUE(fs::exists(home / "data/x\\y.jpg"));
}

TEST_F(CommandLineRun, DamagedFileIsReportedAndSkipped) {
  Picture("in/a.bmp");
  // The flag damages the picture, but its format can still be recognised: the file is imported,
  // counted in the total of 3, and fails during conversion.
  Picture("in/b.bmp", true);
  Picture("in/c.bmp");
  EXPECT_EQ(StatusLines(Run({"-i", home / "in", "-o", Out()}).out).back(), "Files converted: 2 of 3");

  const std::vector<std::string> lines = test::OutputLines(Run({"-d", "-i", home / "in", "-o", Out()}).out);
  const auto processing = std::ranges::find(lines, "Processing: " + (home / "in/b.bmp"));
  // An assertion that ends the test, because the iterator is advanced and dereferenced next. The
  // file's lines must follow one another directly, with no other file's lines between them.
  ASSERT_NE(processing, lines.end());
  EXPECT_EQ(*(processing + 1), "File Format: BMP");
  EXPECT_EQ(*(processing + 2), "[ERROR] Unable to convert the file!");
  EXPECT_NE(std::ranges::find(lines, "[OK] Saving As: " + (home / "out/a.jpg")), lines.end());
  EXPECT_NE(std::ranges::find(lines, "JPG Quality: 95"), lines.end());
}

TEST_F(CommandLineRun, NothingFoundIsReportedEvenWhenQuiet) {
  fs::create_directories(home / "empty");
  const std::string expected =
      "Conversion stopped\r\nNo input file(s) found. Please, add valid file(s) and try again!\r\n";
  EXPECT_EQ(Run({"-q", "-i", home / "empty", "-o", Out()}).out, expected);
  // The file exists but its extension is not accepted, so the import finishes with 0 files and the
  // stop line takes the place of "Converting...".
  const std::vector<std::string> png = StatusLines(Run({"-i", Write("photo.png", "x"), "-o", Out()}).out);
  EXPECT_EQ(png.at(2), "Import complete, new files added: 0");
  EXPECT_EQ(png.at(3), "Conversion stopped");
}

TEST_F(CommandLineRun, ListFilesAddTheExistingAcceptedFiles) {
  Picture("pics/x.bmp");
  Picture("pics/deep/y.dib");
  const std::string single = Picture("one.bmp");
  Write("pics/readme.txt", "text");
  // One folder, one picture, a missing path, a blank line and a repeated picture. The missing and
  // blank entries must be skipped without a message, as the quiet output is expected to be empty.
  const std::string lines[] = {home / "pics", single, home / "missing.bmp", "", single};
  // The CRLF list starts with a UTF-8 byte order mark. Were it read as part of the first path, the
  // folder would not be found and x.jpg and y.jpg would be missing.
  std::string crlf = "\xEF\xBB\xBF", lf;
  for (const std::string& line : lines) crlf += line + "\r\n", lf += line + "\n";
  lf.pop_back();  // the last line without a line end
  for (const auto& [name, content] : {std::pair{"list.txt", crlf}, std::pair{"list.LST", lf}}) {
    const ProgramResult result = Run({"-q", "-i", Write(name, content), "-o", Out()});
    EXPECT_EQ(result.out, "") << name;
    // Sub-folders count from a folder import; a list import has none.
    EXPECT_EQ(Outputs("out"), (std::vector<std::string>{"one.jpg", "x.jpg", "y.jpg"})) << name;
    // Cleared between the two lists, so that the second cannot pass on outputs left by the first.
    fs::remove_all(home / "out");
  }
}

TEST_F(CommandLineRun, ThreadsChangeNothingButTheSpeed) {
  // p0 to p5 go to the top folder and p6 to p11 to sub. p5 is damaged, which leaves 11 outputs
  // from 12 inputs.
  for (int i = 0; i < 12; ++i) Picture("in/" + std::string(i < 6 ? "" : "sub/") + "p" + std::to_string(i) + ".bmp", i == 5);
  // Names and watermark text depend on the picture, so values mixed up between threads would show
  // as a different file name or different bytes.
  const std::vector<std::string> common = {
      "-d", "-i", home / "in", "--filename-mask=%n%_%filename%_%bpp%.%ext%", "--fr-solid-left=3",
      "--wm-text=%filename% %width%", "--wm-font=DejaVu Sans", "--rotation=30"};
  std::map<std::string, std::string> outputs[2];
  std::string lines[2];
  const char* threads[] = {"--threads=1", "--threads=4"};
  for (int run = 0; run < 2; ++run) {
    const std::string out = home / ("out" + std::to_string(run));
    fs::create_directories(out);
    std::vector<std::string> arguments = common;
    arguments.insert(arguments.end(), {"-o", out, threads[run]});
    lines[run] = Run(arguments).out;
    outputs[run] = FolderContent(out);
    // The debug lines name the output folder of the run.
    for (size_t at; (at = lines[run].find(out)) != std::string::npos;) lines[run].replace(at, out.size(), "OUT");
  }
  EXPECT_EQ(outputs[0].size(), 11u);
  // Compared inside EXPECT_TRUE, so a mismatch does not print the binary contents of every
  // picture.
  EXPECT_TRUE(outputs[0] == outputs[1]);
  // The whole text is compared, so the lines must also come in the same order, whichever thread
  // finishes first.
  EXPECT_EQ(lines[0], lines[1]);
  EXPECT_NE(lines[0].find("Files converted: 11 of 12"), std::string::npos);
}

TEST_F(CommandLineRun, InvalidJobValuesStopWithOneLine) {
  const std::string picture = Picture("in/a.bmp");
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
  // The file-making calls run while this array is built, so the profile exists before the loop
  // starts. A profile value meets the same check as one from the command line, and a width without
  // a height is reported as a bad height.
  const Case cases[] = {
      {{"-c", "JPG"}, "Invalid conversion type"},
      {{"-c", "png"}, "Invalid conversion type"},
      {{"--jpg-quality=0"}, "Invalid jpg-quality value"},
      {{"--jpg-quality=101"}, "Invalid jpg-quality value"},
      {{"--jpg-quality=high"}, "Invalid jpg-quality value"},
      {{"--jpg-bpp=16"}, "Invalid jpg-bpp value"},
      {{"--width=640"}, "Invalid height value"},
      {{"--gamma=10"}, "Invalid gamma value"},
      {{"--gamma=abc"}, "Invalid gamma value"},
      {{"--brightness=-101"}, "Invalid brightness value"},
      {{"--contrast=101"}, "Invalid contrast value"},
      {{"--wm-text=Hi", "--wm-font=No Such Font Anywhere"}, "Invalid watermark font"},
      {{"--wm-image=" + (home / "missing.png")}, "Invalid watermark image"},
      {{"-o", "../elsewhere"}, "Incorrect output folder"},
      {{"-o", picture}, "Invalid output folder"},
      // Counts are digits alone: nothing else may switch the pixel limit off.
      {{"--max-pixels=-1"}, "Invalid max-pixels value"},
      {{"--max-pixels=abc"}, "Invalid max-pixels value"},
      {{"--max-pixels=12abc"}, "Invalid max-pixels value"},
      {{"--max-pixels=1e9"}, "Invalid max-pixels value"},
      {{"--max-pixels=99999999999"}, "Invalid max-pixels value"},
      {{"--threads=abc"}, "Invalid threads value"},
      {{"--threads=-2"}, "Invalid threads value"},
      {{"--threads=100000"}, "Invalid threads value"},
      {{"--profile=" + Write("bad.ini", "[CLI]\n--MAX-PIXELS = -1\n")}, "Invalid max-pixels value"},
      {{"-o", picture + "/below"}, "Invalid output folder"},
  };
  // The input is valid in each case, so the added arguments alone can cause the error, and the
  // exact match rules out any further output.
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"-q", "-i", picture};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(Run(arguments).out, "Error: " + std::string(c.error) + "\r\n") << c.arguments[0];
  }
  // An empty error means the run must succeed silently. The empty zero.bmp is refused when named
  // directly, yet the folder holding it converts without complaint.
  const std::pair<std::string, const char*> inputs[] = {
      {"../pics", "Incorrect input folder"},
      {home / "no-such-folder", "Invalid input folder"},
      {home / "in/missing.bmp", "Invalid input file"},
      {Write("in/zero.bmp", ""), "Invalid input file"},
      {home / "in", ""},
  };
  for (const auto& [input, error] : inputs) {
    const std::string out = Run({"-q", "-i", input, "-o", Out()}).out;
    EXPECT_EQ(out, *error ? "Error: " + std::string(error) + "\r\n" : "") << input;
  }
  // Values just inside the limits pass: brightness -100 where -101 is refused, gamma 9.99 where 10
  // is, quality 1 where 0 is. A space before the thread count and a negative width are accepted
  // too.
  EXPECT_EQ(Run({"-q", "-i", picture, "--gamma=9.99", "--brightness=-100", "--width=-50",
                 "--height=100", "--jpg-quality=1", "--threads= 3", "--max-pixels=0"}).out,
            "");
}

// On a terminal the live line appears on standard error and is cleared at
// the end; standard output is the same as on a pipe, and a pipe gets no line.
TEST_F(CommandLineRun, ALiveProgressLineOnlyOnATerminal) {
  for (const char* name : {"in/a.bmp", "in/b.bmp", "in/c.bmp"}) Picture(name);
  const std::vector<std::string> arguments{"-i", home / "in", "-o", Out()};
  const ProgramResult piped = Run(arguments);
  const ProgramResult onTerminal =
      test::RunProgram(QUILLMARK_EXE, arguments, home, {{"TERM", "xterm"}}, test::ErrorOutput::Terminal);
  EXPECT_EQ(onTerminal.out, piped.out);
  EXPECT_EQ(piped.err, "");
  // The carriage return goes back to the line's start and the escape sequence erases to its end,
  // so each update replaces the one before.
  EXPECT_NE(onTerminal.err.find("\r\033[KConverted 3 of 3, "), std::string::npos) << onTerminal.err;
  EXPECT_TRUE(onTerminal.err.ends_with("\r\033[K")) << onTerminal.err;
  // Quiet wins over the terminal: standard error stays empty even where the live line could be
  // drawn.
  const ProgramResult quiet = test::RunProgram(QUILLMARK_EXE, {"-q", "-i", home / "in", "-o", Out()}, home,
                                               {{"TERM", "xterm"}}, test::ErrorOutput::Terminal);
  EXPECT_EQ(quiet.err, "");
}

}  // namespace
}  // namespace quillmark
