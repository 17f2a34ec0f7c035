// The watch of a folder, on real inotify in temporary folders: files that
// arrive are converted once whole, a restart gives the bytes of one run,
// and a signal ends it with nothing half written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "engine/job/input_files.h"
#include "support/command_line_run.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ProgramResult;
using test::RunningProgram;

class Watch : public test::CommandLineRun {
 protected:
  std::unique_ptr<RunningProgram> Start(std::vector<std::string> extra = {}) {
    fs::create_directories(home / "in");
    std::vector<std::string> arguments{"-i", home / "in", "-o", Out(), "--watch", "--exit-code",
                                       "--report=" + home / "report.jsonl"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    auto program = std::make_unique<RunningProgram>(QUILLMARK_EXE, arguments, home);
    // The watch has begun once it says so; what is written later is heard.
    EXPECT_TRUE(test::Eventually([&] { return program->Output().find("Watching ") != std::string::npos; }));
    return program;
  }
  bool Converted(const std::string& output) {
    return test::Eventually([&] { return fs::exists(home / ("out/" + output)); });
  }
  // The outputs a plain run over the input folder gives.
  std::map<std::string, std::string> OneRun() {
    fs::create_directories(home / "plain");
    EXPECT_EQ(Run({"-q", "-i", home / "in", "-o", home / "plain"}).exitCode, 0);
    return test::FolderContent(home / "plain");
  }
  size_t ReportLines(const std::string& input) {
    const std::string report = test::ReadFile(home / "report.jsonl");
    size_t count = 0;
    for (size_t at = 0; (at = report.find("\"input\":\"" + (home / input) + "\"", at)) != std::string::npos; ++at) {
      ++count;
    }
    return count;
  }
};

TEST_F(Watch, ConvertsWhatArrivesOnceWholeAndEndsOnASignal) {
  Picture("in/before.bmp");
  const auto watch = Start();
  ASSERT_TRUE(Converted("before.jpg"));

  // Written in pieces, the writer pausing between them with the file open.
  const std::string slow = test::RandomBmp(40, 30, 5);
  {
    const int file = open((home / "in/slow.bmp").c_str(), O_WRONLY | O_CREAT, 0644);
    for (size_t at = 0; at < slow.size(); at += 1000) {
      ASSERT_GT(write(file, slow.data() + at, std::min<size_t>(1000, slow.size() - at)), 0);
      std::this_thread::sleep_for(100ms);
    }
    close(file);
  }
  // Moved in whole, into a folder made while watching.
  Write("staging/moved.bmp", test::RandomBmp(9, 7, 6));
  fs::create_directories(home / "in/new/deeper");
  fs::rename(home / "staging/moved.bmp", home / "in/new/deeper/moved.bmp");
  // What is no picture to read: a FIFO, and a link to a picture outside.
  ASSERT_EQ(mkfifo((home / "in/pipe.bmp").c_str(), 0600), 0);
  Write("elsewhere/secret.bmp", test::RandomBmp(5, 5, 7));
  fs::create_symlink(home / "elsewhere/secret.bmp", home / "in/link.bmp");
  ASSERT_TRUE(Converted("slow.jpg"));
  ASSERT_TRUE(Converted("new/deeper/moved.jpg"));

  watch->Signal(SIGTERM);
  const ProgramResult ended = watch->Wait();
  EXPECT_EQ(ended.exitCode, 0) << ended.out;
  EXPECT_NE(ended.out.find("Left alone: " + (home / "in/link.bmp")), std::string::npos) << ended.out;
  EXPECT_EQ(ReportLines("in/slow.bmp"), 1u);
  EXPECT_FALSE(fs::exists(home / "out/link.jpg"));
  EXPECT_FALSE(fs::exists(home / "out/pipe.jpg"));
  fs::remove(home / "in/link.bmp");
  fs::remove(home / "in/pipe.bmp");
  EXPECT_EQ(test::FolderContent(home / "out"), OneRun());
}

TEST_F(Watch, ARestartAfterAKillConvertsWhatIsMissingAsOneRunWould) {
  for (int i = 0; i < 400; ++i) Write("in/f" + std::to_string(i) + ".bmp", test::RandomBmp(60, 40, i));
  {
    const auto watch = Start({"--threads=2"});
    ASSERT_TRUE(Converted("f7.jpg"));
    watch->Signal(SIGKILL);
    watch->Wait();
  }
  // While no watcher runs: one picture replaced, one added.
  std::this_thread::sleep_for(20ms);
  Write("in/f3.bmp", test::RandomBmp(33, 21, 99));
  Write("in/late.bmp", test::RandomBmp(8, 8, 98));
  const auto whole = OneRun();
  const auto again = Start();
  // Until the replaced picture's output is made again too: 401 files stand
  // there before it is.
  EXPECT_TRUE(test::Eventually([&] { return test::FolderContent(home / "out") == whole; }));
  again->Signal(SIGINT);
  EXPECT_EQ(again->Wait().exitCode, 0);
}

TEST_F(Watch, AStopInTheMiddleOfABatchLeavesOnlyWholeOutputs) {
  const auto watch = Start({"--threads=2"});
  for (int i = 0; i < 300; ++i) Write("in/f" + std::to_string(i) + ".bmp", test::RandomBmp(90, 60, i));
  ASSERT_TRUE(test::Eventually([&] { return !Outputs("out").empty(); }));
  watch->Signal(SIGTERM);
  const ProgramResult ended = watch->Wait();
  const auto written = test::FolderContent(home / "out");
  const auto whole = OneRun();
  EXPECT_EQ(ended.exitCode, written.size() == whole.size() ? 0 : 3) << written.size();
  for (const auto& [name, bytes] : written) {
    ASSERT_TRUE(whole.contains(name)) << name;
    EXPECT_EQ(bytes, whole.at(name)) << name;
  }
}

TEST_F(Watch, AFileThatFailsIsTriedAgainOnlyOnceItChanges) {
  const auto watch = Start({"--watch-interval=1"});
  Picture("in/broken.bmp", true);
  ASSERT_TRUE(test::Eventually([&] { return watch->Output().find("Failed: ") != std::string::npos; }));
  std::this_thread::sleep_for(3s);
  Picture("in/broken.bmp");
  ASSERT_TRUE(Converted("broken.jpg"));
  watch->Signal(SIGHUP);
  const ProgramResult ended = watch->Wait();
  EXPECT_EQ(ended.exitCode, 0) << "a failed file is told, and no failure of the watch";
  EXPECT_EQ(ReportLines("in/broken.bmp"), 2u) << ended.out;
}

// The watched folder removed, moved away, or removed and made anew: the
// watch says so and watches the folder that stands at its name again,
// converting what it holds.
TEST_F(Watch, AFolderThatGoesIsSaidAndWatchedAgainWhenItIsBack) {
  const auto watch = Start();
  for (const auto& [name, away] : {std::pair{"removed", false}, std::pair{"moved", true}}) {
    SCOPED_TRACE(name);
    const size_t gone = watch->Output().size();
    if (away) {
      fs::rename(home / "in", home / ("away-" + std::string(name)));
    } else {
      fs::remove_all(home / "in");
    }
    ASSERT_TRUE(test::Eventually([&] { return watch->Output().find(" is gone", gone) != std::string::npos; }));
    Picture("in/" + std::string(name) + ".bmp");
    ASSERT_TRUE(Converted(std::string(name) + ".jpg"));
    EXPECT_NE(watch->Output().find(" is back", gone), std::string::npos);
    // Heard again, not only looked at once.
    Picture("in/after-" + std::string(name) + ".bmp");
    ASSERT_TRUE(Converted("after-" + std::string(name) + ".jpg"));
  }
  watch->Signal(SIGTERM);
  EXPECT_EQ(watch->Wait().exitCode, 0);
}

// The output folder removed while watching is made again; one that cannot
// be made keeps the pictures waiting, not failed for good.
TEST_F(Watch, AnOutputFolderThatGoesIsMadeAgainOrWaitedFor) {
  const auto watch = Start();
  fs::remove_all(home / "out");
  Picture("in/a.bmp");
  ASSERT_TRUE(Converted("a.jpg"));
  fs::remove_all(home / "out");
  Write("out", "a file where the folder was");
  Picture("in/b.bmp");
  ASSERT_TRUE(test::Eventually([&] { return watch->Output().find("cannot be made again") != std::string::npos; }));
  fs::remove(home / "out");
  ASSERT_TRUE(Converted("b.jpg"));
  watch->Signal(SIGTERM);
  const ProgramResult ended = watch->Wait();
  EXPECT_EQ(ended.out.find("Failed: "), std::string::npos) << ended.out;
}

// At an interval a file is taken once unchanged since the look before,
// even when its time lies ahead of the clock, as on a share whose server's
// clock runs fast; the report in the watched folder is never an input.
TEST_F(Watch, ALookTakesFilesFromTheFutureAndNeverItsOwnReport) {
  fs::create_directories(home / "in");
  const auto watch = std::make_unique<RunningProgram>(
      QUILLMARK_EXE,
      std::vector<std::string>{"-i", home / "in", "-o", Out(), "--watch", "--watch-interval=1",
                               "--report=" + home / "in/log.bmp"},
      home);
  const std::string ahead = Picture("in/ahead.bmp");
  fs::last_write_time(ahead, fs::file_time_type::clock::now() + std::chrono::hours(24));
  ASSERT_TRUE(Converted("ahead.jpg"));
  std::this_thread::sleep_for(3s);
  watch->Signal(SIGTERM);
  const ProgramResult ended = watch->Wait();
  EXPECT_EQ(ended.out.find("log.bmp"), std::string::npos) << ended.out;
  EXPECT_FALSE(fs::exists(home / "out/log.jpg"));
}

// Two pictures with one output (a.bmp and a.dib make a.jpg): the output is
// the one a run leaves, though the other arrived last.
TEST_F(Watch, OfTwoPicturesWithOneOutputTheRunsOneStays) {
  const auto watch = Start();
  const bool bmpLast = ConvertedAfter(home / "in/a.bmp", home / "in/a.dib");
  const std::string kept = bmpLast ? "in/a.bmp" : "in/a.dib", other = bmpLast ? "in/a.dib" : "in/a.bmp";
  Write(kept, test::RandomBmp(14, 9, 8));
  ASSERT_TRUE(Converted("a.jpg"));
  Write(other, test::RandomBmp(12, 7, 9));
  ASSERT_TRUE(test::Eventually([&] { return watch->Output().find("Left alone: " + (home / other)) != std::string::npos; }));
  watch->Signal(SIGTERM);
  watch->Wait();
  EXPECT_EQ(test::FolderContent(home / "out"), OneRun());
}

TEST_F(Watch, RefusesWhatItCannotWatch) {
  Picture("in/a.bmp");
  Out();
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"-i", home / "in/a.bmp", "--watch"}, "Error: --watch needs an input folder"},
      {{"-i", home / "in", "-o", home / "out", "--watch", "--filename-mask=%n%"},
       "Error: --watch needs outputs that come out the same in every run, but "},
      {{"-i", home / "in", "-o", home / "out", "--watch", "--dry-run"},
       "Error: --watch and --dry-run cannot be used together"},
      {{"-i", home / "in", "-o", home / "out", "--watch", "--watch-interval=0"}, "Error: Invalid watch-interval value"},
  };
  for (const auto& [arguments, error] : cases) {
    std::vector<std::string> all = arguments;
    all.push_back("--exit-code");
    const ProgramResult result = Run(all);
    EXPECT_NE(result.out.find(error), std::string::npos) << result.out;
    EXPECT_EQ(result.exitCode, 2) << error;
  }
  EXPECT_TRUE(Outputs("out").empty());
}

TEST_F(Watch, TwoWatchersOfOneJobRefuseEachOther) {
  const auto first = Start();
  const ProgramResult second = Run({"-i", home / "in", "-o", home / "out", "--watch"});
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.out, "");
  first->Signal(SIGTERM);
  EXPECT_EQ(first->Wait().exitCode, 0);
}

}  // namespace
}  // namespace quillmark
