/*
 * Starts the built program as a child process in a temporary home and checks what it prints, its
 * exit code and the files it leaves. Most tests go through the fixture's Run; those that need
 * another environment, a closed output or a copy of the program call the process helper directly
 * or by way of a shell. Text is mostly compared byte for byte, with \r\n on standard output and a
 * plain \n in the message about the missing display. Several tests also depend on the lock file,
 * which lets one instance run at a time.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/bmp_builder.h"
#include "support/run_program.h"

namespace quillmark {
namespace {

using test::OutputLines;
using test::ProgramResult;

class CommandLine : public ::testing::Test {
 protected:
  ProgramResult Run(const std::vector<std::string>& arguments) {
    return test::RunProgram(QUILLMARK_EXE, arguments, home);
  }
  // GoogleTest builds a new fixture object for each test, so locks and outputs of one test cannot
  // reach another. Runs within one test do share this folder.
  test::TempFolder home;
};

TEST_F(CommandLine, VersionStandsFirstOnly) {
  EXPECT_EQ(Run({"-v"}).out, "2.9\r\n");
  // The long option is matched in any letter case, and in first place it wins over the input that
  // follows.
  EXPECT_EQ(Run({"--VERSION", "-i", "x.bmp"}).out, "2.9\r\n");
  const ProgramResult later = Run({"-i", "x.bmp", "-v"});
  EXPECT_EQ(OutputLines(later.out).at(0), "Quillmark 2.9");  // -v ignored, the job runs
}

TEST_F(CommandLine, HelpHasThirtyEightLines) {
  const ProgramResult help = Run({"--help"});
  const std::vector<std::string> lines = OutputLines(help.out);
  // An ASSERT, since the fixed indexes below, up to 37, would read past the end of a shorter list.
  ASSERT_EQ(lines.size(), 38u);
  EXPECT_EQ(lines[0], " ");
  EXPECT_EQ(lines[1], "Usage: quillmark -i <filename> [options]");
  EXPECT_EQ(lines[3], "  quillmark -i example.bmp");
  EXPECT_EQ(lines[37], "  -v, --version             Display version information and exit");
  EXPECT_EQ(help.exitCode, 0);
  // A capital letter, the question mark and a value the option has no use for must all give the
  // very text of --help.
  for (const std::string variant : {"-H", "-?", "--HELP=x"}) {
    EXPECT_EQ(Run({variant}).out, help.out) << variant;
  }
}

TEST_F(CommandLine, ErrorsPrintOneLineAndWriteNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
  };
  const Case cases[] = {
      {{"--jpg-quality", "85", "-i", "a.bmp"}, "Error: Incorrect number of parameters\r\n"},
      {{"--profile=missing.ini", "-i", "a.bmp"}, "Error: Invalid profile file\r\n"},
      {{"-i"}, "Error: Incorrect number of parameters\r\n"},
      {{"-p", "-i"}, "Error: Incorrect number of parameters\r\n"},  // never waits without a terminal
      {{"-o", "-x", "-i", "a.bmp"}, "Error: Incorrect number of parameters\r\n"},
  };
  for (const Case& c : cases) {
    const ProgramResult result = Run(c.arguments);
    EXPECT_EQ(result.out, c.out) << c.arguments[0];
    // A refused command line still ends with 0, so the failure shows in the text alone.
    EXPECT_EQ(result.exitCode, 0);
  }
  // All the cases share one home, so a single look after the loop covers every one of them.
  EXPECT_FALSE(std::filesystem::exists(home / "config/Quillworks"));
}

TEST_F(CommandLine, BannerUnlessQuiet) {
  const std::vector<std::string> banner = OutputLines(Run({"-i", "a.bmp"}).out);
  ASSERT_GE(banner.size(), 4u);
  EXPECT_EQ(banner[0], "Quillmark 2.9");
  EXPECT_EQ(banner[1].substr(0, 4), "(c) ");
  EXPECT_EQ(banner[2], "http://www.quillworks.example/");
  EXPECT_EQ(banner[3], " ");
  EXPECT_EQ(banner.at(4), "Preparing...");
  // Quiet mode drops the banner and the progress lines but still prints the error.
  EXPECT_EQ(Run({"-q", "-i", "a.bmp"}).out, "Error: Invalid input file\r\n");
  const std::vector<std::string> paused = OutputLines(Run({"-i", "a.bmp", "-p"}).out);
  EXPECT_EQ(paused.back(), "Press any key to exit.");
}

// Also the sign, in several tests, that the program turned to its window mode instead of running a
// console job.
constexpr char kNoDisplay[] =
    "quillmark: the window needs a graphical session; quillmark --help lists the console options\n";

TEST_F(CommandLine, WithoutInputTheWindowModeIsAsked) {
  // None of these holds a separate -i: a bare path, and even the joined form -i=x.bmp, leave the
  // choice with the window mode.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{}, {"photo.bmp"}, {"-q"}, {"-i=x.bmp"}, {"-t", "."}}) {
    const ProgramResult result = Run(arguments);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, kNoDisplay);
    EXPECT_EQ(result.exitCode, 0);
  }
}

// The console mode never loads the window toolkit.
TEST_F(CommandLine, AConsoleRunLoadsNoWindowLibraries) {
  // LD_DEBUG=libs makes the glibc loader list the libraries it looks for on standard error, so one
  // loaded late, while the program runs, would show up as well.
  const ProgramResult result = test::RunProgram(QUILLMARK_EXE, {"-v"}, home, {{"LD_DEBUG", "libs"}});
  EXPECT_NE(result.err.find("libfreeimage"), std::string::npos);  // the listing is there
  EXPECT_EQ(result.err.find("libgtk"), std::string::npos);
  EXPECT_EQ(result.err.find("libwx"), std::string::npos);
}

// A newly opened file gets the lowest free descriptor. With descriptor 1 closed, the next file
// opened could take the place of standard output and receive the printed text, which is why the
// lock file's content is checked too.
TEST_F(CommandLine, WithoutStandardOutputNoJobRuns) {
  const std::string picture = home.Write("in/a.bmp", test::RandomBmp(8, 8, 2));
  std::filesystem::create_directories(home / "out");
  // The shell closes standard output before the program starts.
  const ProgramResult closed = test::RunProgram(
      "/bin/sh", {"-c", "exec \"$0\" \"$@\" >&-", QUILLMARK_EXE, "-i", picture, "-o", home / "out"}, home);
  EXPECT_EQ(closed.exitCode, 0);
  EXPECT_TRUE(std::filesystem::is_empty(home / "out"));
  // Nothing printed into the lock file, which holds only who holds it.
  EXPECT_TRUE(test::ReadFile(home / "runtime/Quillmark-2.9").starts_with("a console run of the program (process "));
  // The -i did not start a job here: the program went on to the window mode, which stops for want
  // of a display.
  EXPECT_EQ(closed.err, kNoDisplay);
}

TEST_F(CommandLine, SecondInstanceEndsSilently) {
  std::filesystem::create_directories(home / "runtime");
  // The test itself plays the first instance. An flock lock belongs to the open file, so the
  // program, which opens the same path anew, finds it taken.
  const int lock = open((home / "runtime/Quillmark-2.9").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
  const ProgramResult second = Run({"-v"});
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(second.exitCode, 0);
  // Closing the descriptor releases the lock, and the same command answers again.
  close(lock);
  EXPECT_EQ(Run({"-v"}).out, "2.9\r\n");
}

TEST_F(CommandLine, WithoutTheDrawingModuleFramesFailAndTheReasonIsGiven) {
  // The program alone, without the module it loads from its own folder.
  const std::string program = home / "alone/quillmark";
  std::filesystem::create_directories(home / "alone");
  std::filesystem::copy_file(QUILLMARK_EXE, program);
  const std::string picture = home.Write("a.bmp", test::RandomBmp(8, 8, 2));
  const ProgramResult framed = test::RunProgram(program, {"-q", "-i", picture, "--fr-solid-left=2"}, home);
  EXPECT_EQ(framed.out, "Conversion stopped\r\n");  // a frame that cannot be drawn fails the file
  EXPECT_FALSE(std::filesystem::exists(home / "a.jpg"));
  EXPECT_NE(framed.err.find("frames and watermarks cannot be drawn: "), std::string::npos);
  const ProgramResult text = test::RunProgram(program, {"-q", "-i", picture, "--wm-text=Hi"}, home);
  // A text watermark is refused before any conversion starts, as a font error, whereas the frame
  // above fails on the file itself.
  EXPECT_EQ(text.out, "Error: Invalid watermark font\r\n");
  EXPECT_NE(text.err.find("cannot be drawn"), std::string::npos);
  // A job that draws nothing gives no warning, so the module is missed only where it is needed.
  EXPECT_EQ(test::RunProgram(program, {"-q", "-i", picture}, home).err, "");
}

// Runs the program through the shell, after `setup` has changed the
// environment.
ProgramResult RunWith(const test::TempFolder& home, const std::string& setup, const std::string& arguments) {
  // With exec the program replaces the shell, so the output and exit code are its own. The
  // arguments are pasted into the script unquoted, and the shell splits them at spaces.
  return test::RunProgram("/bin/sh", {"-c", setup + "; exec \"$0\" " + arguments, QUILLMARK_EXE}, home);
}

TEST_F(CommandLine, TheLockLivesInAFolderOfTheUsersOwn) {
  namespace fs = std::filesystem;
  const std::string cache = home / "cache";
  // Without a runtime folder the lock goes into a quillmark folder below the cache folder, which
  // the program creates with access for its owner alone (0700).
  const std::string useCache = "unset XDG_RUNTIME_DIR; export XDG_CACHE_HOME=" + cache;
  EXPECT_EQ(RunWith(home, useCache, "-v").out, "2.9\r\n");
  EXPECT_TRUE(fs::exists(cache + "/quillmark/Quillmark-2.9"));
  EXPECT_EQ(fs::status(cache + "/quillmark").permissions(), fs::perms::owner_all);

  // A runtime folder others may write to is not used.
  fs::create_directories(home / "shared");
  fs::permissions(home / "shared", fs::perms::all);
  // The shared folder has mode 0777, so the program must pass it over and fall back to the cache
  // folder used above.
  const std::string shared = "export XDG_CACHE_HOME=" + cache + " XDG_RUNTIME_DIR=" + (home / "shared");
  EXPECT_EQ(RunWith(home, shared, "-v").out, "2.9\r\n");
  EXPECT_FALSE(fs::exists(home / "shared/Quillmark-2.9"));

  // A link where the lock folder goes is never followed.
  fs::create_directories(home / "victim");
  fs::create_directories(home / "cache2");
  fs::create_directory_symlink(home / "victim", home / "cache2/quillmark");
  // With its lock folder replaced by a link the program does not run without a lock: not even the
  // version is printed, and the link's target stays empty.
  const ProgramResult linked = RunWith(home, "unset XDG_RUNTIME_DIR; export XDG_CACHE_HOME=" + (home / "cache2"), "-v");
  EXPECT_EQ(linked.out, "");
  EXPECT_TRUE(fs::is_empty(home / "victim"));
}

TEST_F(CommandLine, ParametersBeyondTheAddressableOnesAreNotRead) {
  // The two words added below stand at places 201 and 202. If --jpg-quality were read there would
  // be a parameter error; as -i is not read either, no input is given and the window mode is
  // asked.
  std::vector<std::string> arguments(200, "--greyscale");
  arguments.push_back("--jpg-quality");  // would fail if it were read
  arguments.push_back("-i");
  EXPECT_EQ(Run(arguments).err, kNoDisplay);
}

}  // namespace
}  // namespace quillmark
