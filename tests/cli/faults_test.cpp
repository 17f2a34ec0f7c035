// Faults around a command-line run: hostile names and trees, full disks,
// special files. The run always goes on and never leaves partial output.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/bmp_builder.h"
#include "support/run_program.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;
using test::ProgramResult;

// Write, Folder and FileCount take names relative to home, while the program is given full paths,
// built with home / name.
class Faults : public ::testing::Test {
 protected:
  ProgramResult Run(std::vector<std::string> arguments) {
    return test::RunProgram(QUILLMARK_EXE, arguments, home);
  }
  std::string Write(const std::string& name, const std::string& content) {
    return home.Write(name, content);
  }
  // Returns the full path, so that an output folder can be made right inside an argument list.
  std::string Folder(const std::string& name) {
    fs::create_directories(home / name);
    return home / name;
  }
  // Counts at any depth and takes regular files alone, so folders and pipes do not add to it while
  // a stray partial file would. A folder that does not exist throws, which fails the test.
  size_t FileCount(const std::string& name) {
    return static_cast<size_t>(std::ranges::count_if(fs::recursive_directory_iterator(home / name),
                                                     [](const auto& e) { return e.is_regular_file(); }));
  }

  test::TempFolder home;
};

TEST_F(Faults, NamesWithSpacesQuotesNewlinesAndOtherBytes) {
  const std::string picture = test::RandomBmp(4, 4, 9);
  // The byte E9 at the end of a name is not valid UTF-8, so the names must pass through the run as
  // bytes for the output to be found again.
  const std::string names[] = {"with space", "quote\"d", "new\nline", "latin\xE9", "semi;colon$"};
  for (const std::string& name : names) Write("in/" + name + ".bmp", picture);
  // A quiet run that converts everything prints nothing, so an empty output means that no file
  // failed.
  EXPECT_EQ(Run({"-q", "-i", home / "in", "-o", Folder("out")}).out, "");
  for (const std::string& name : names) EXPECT_TRUE(fs::exists(home / ("out/" + name + ".jpg"))) << name;
  EXPECT_EQ(FileCount("out"), 5u);
}

TEST_F(Faults, ManyFilesDeepTreesAndLinkLoops) {
  const std::string picture = test::RandomBmp(2, 2, 9);
  for (int i = 0; i < 10000; ++i) Write("many/f" + std::to_string(i) + ".bmp", picture);
  EXPECT_EQ(Run({"-q", "-i", home / "many", "-o", Folder("out-many")}).out, "");
  EXPECT_EQ(FileCount("out-many"), 10000u);

  std::string deep = "deep";
  for (int level = 0; level < 60; ++level) deep += "/level" + std::to_string(level);
  Write(deep + "/bottom.bmp", picture);
  // The link at the bottom leads back to the top. A walk that followed it would meet the same
  // picture again and again; "1 of 1" below shows that it was counted once.
  fs::create_directory_symlink(home / "deep", home / (deep + "/loop"));
  const ProgramResult result = Run({"-i", home / "deep", "-o", Folder("out-deep")});
  EXPECT_NE(result.out.find("Files converted: 1 of 1"), std::string::npos);
  // substr(5) drops "deep/", since the output tree starts below the input folder, at level0.
  EXPECT_TRUE(fs::exists(home / ("out-deep/" + deep.substr(5) + "/bottom.jpg")));
}

TEST_F(Faults, SpecialFilesNeverHang) {
  Write("in/a.bmp", test::RandomBmp(4, 4, 9));
  // Opening a pipe to read blocks until someone opens it to write. Nobody does here, so a program
  // that tried would hang the test.
  ASSERT_EQ(mkfifo((home / "in/pipe.bmp").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((home / "list.txt").c_str(), 0600), 0);
  EXPECT_EQ(Run({"-q", "-i", home / "in", "-o", Folder("out")}).out, "");
  // Met inside a folder, the pipe is passed over without a word; named as the input itself, as
  // below, it is an error.
  EXPECT_EQ(FileCount("out"), 1u);
  EXPECT_EQ(Run({"-q", "-i", home / "in/pipe.bmp"}).out, "Error: Invalid input file\r\n");
  EXPECT_EQ(Run({"-q", "-i", home / "list.txt"}).out, "Error: Invalid input file\r\n");
  EXPECT_EQ(Run({"-q", "-i", home / "in/a.bmp", "--profile=" + (home / "list.txt")}).out,
            "Error: Invalid profile file\r\n");

  // The list names itself before the picture. Reading it again for that entry would never end; the
  // one expected output comes from the second entry.
  const std::string self = Write("self.lst", (home / "self.lst") + "\n" + (home / "in/a.bmp") + "\n");
  EXPECT_EQ(Run({"-q", "-i", self, "-o", Folder("out-list")}).out, "");
  EXPECT_EQ(FileCount("out-list"), 1u);
}

TEST_F(Faults, OutputsStayInTheOutputFolderAndNeverReplaceInputs) {
  const std::string picture = test::RandomBmp(4, 4, 9);
  Write("in/photo.bmp", picture);
  Write("in/other.bmp", picture);
  const std::string victim = Write("victim/notes.txt", "notes");
  const std::string tmp = Folder("elsewhere");
  struct Case {
    std::vector<std::string> arguments;
    const char* reason;
  };
  // The first two masks climb out of the output folder, the second by way of the full path of the
  // folder elsewhere. The last two would land on an input: one gives each output its source's own
  // name beside it, the other makes the input folder the output folder.
  const Case cases[] = {
      {{"-o", Folder("out"), "--filename-mask=../victim/notes.txt"}, "the filename mask leads out of the output folder"},
      {{"-o", Folder("out"), "--filename-mask=../../../../../../../.." + tmp + "/%filename%.jpg"},
       "the filename mask leads out of the output folder"},
      {{"--filename-mask=%filename%.bmp"}, "the output would replace an input file"},
      {{"-o", home / "in", "--filename-mask=photo.bmp"}, "the output would replace an input file"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"-d", "-i", home / "in"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const std::string out = Run(arguments).out;
    EXPECT_NE(out.find(std::string("Reason: ") + c.reason), std::string::npos) << c.arguments.back();
    EXPECT_NE(out.find("[ERROR] Unable to convert the file!"), std::string::npos);
  }
  // The messages do not prove that nothing was written, so the contents of the files aimed at are
  // compared as well.
  EXPECT_EQ(test::ReadFile(victim), "notes");
  EXPECT_EQ(test::ReadFile(home / "in/photo.bmp"), picture);
  EXPECT_EQ(test::ReadFile(home / "in/other.bmp"), picture);
  EXPECT_TRUE(fs::is_empty(tmp));
  // A name of the mask's own sub-folder stays inside.
  Folder("out2/sub");
  EXPECT_EQ(Run({"-q", "-i", home / "in", "-o", home / "out2", "--filename-mask=sub/./%filename%.jpg"}).out, "");
  EXPECT_EQ(FileCount("out2/sub"), 2u);
}

TEST_F(Faults, HugeProfileAndListFilesAreRefused) {
  Write("in/a.bmp", test::RandomBmp(4, 4, 9));
  const std::string profile = Write("huge.ini", "[CLI]\n--jpg-quality = 50\n");
  const std::string list = Write("huge.txt", home / "in/a.bmp");
  // Growing the files to 17 and 257 MiB keeps the valid text at their start and adds zero bytes. A
  // reader that stopped after the first lines would accept them, so it is the size that must be
  // refused.
  fs::resize_file(profile, uintmax_t{17} << 20);  // sparse: no disk is used
  fs::resize_file(list, uintmax_t{257} << 20);
  EXPECT_EQ(Run({"-q", "-i", home / "in/a.bmp", "--profile=" + profile}).out, "Error: Invalid profile file\r\n");
  // A refused list counts as naming no input, which stops the conversion, whereas a refused
  // profile is an error in the command line.
  EXPECT_EQ(Run({"-q", "-i", list, "-o", Folder("out")}).out,
            "Conversion stopped\r\nNo input file(s) found. Please, add valid file(s) and try again!\r\n");
}

// Runs a shell script with the program as $0.
ProgramResult RunScript(const test::TempFolder& home, const std::string& script) {
  // The scripts rely on the shell starting in home, as they reach the test's files through $PWD.
  return test::RunProgram("/bin/sh", {"-c", script, QUILLMARK_EXE}, home);
}

bool HasTemporaryFiles(const std::string& folder) {
  return std::ranges::any_of(fs::recursive_directory_iterator(folder), [](const auto& entry) {
    return entry.path().filename().string().starts_with(".quillmark-");
  });
}

TEST_F(Faults, StopSignalsEndTheRunCleanly) {
  // With 200 pictures of this size and a single thread, the run should still be at work when the
  // signal arrives.
  const std::string picture = test::RandomBmp(400, 400, 9);
  for (int i = 0; i < 200; ++i) Write("in/p" + std::to_string(i) + ".bmp", picture);
  Folder("out");
  // The script looks for a first output up to 1000 times, with pauses of 0.01 s, so it waits about
  // ten seconds before it signals anyway. The exit code it echoes is the program's, passed on by
  // wait.
  for (const char* signal : {"INT", "TERM", "HUP"}) {
    SCOPED_TRACE(signal);
    // Outputs left from the signal before would end the script's wait at once, and the program
    // would be signalled before it had written anything.
    fs::remove_all(home / "out");
    Folder("out");
    // Signalled once the first files have their names.
    const ProgramResult result = RunScript(
        home, "\"$0\" -i \"$PWD/in\" -o \"$PWD/out\" --threads=1 --report=\"$PWD/run.jsonl\" --exit-code & p=$!\n"
              "for i in $(seq 1000); do [ -z \"$(ls out)\" ] || break; sleep 0.01; done\n"
              "kill -" + std::string(signal) + " $p; wait $p; echo \"exit $?\"");
    EXPECT_NE(result.out.find("Conversion stopped\r\n"), std::string::npos);
    EXPECT_NE(result.out.find("exit 3"), std::string::npos);  // stopped, not failed
    EXPECT_LT(FileCount("out"), 200u);
    EXPECT_FALSE(HasTemporaryFiles(home / "out"));
    // The report is whole: a line for every file that was written.
    const std::string report = test::ReadFile(home / "run.jsonl");
    // Equal counts rule out both a file without its line and a line for a file that was never
    // finished.
    EXPECT_EQ(static_cast<size_t>(std::ranges::count(report, '\n')), FileCount("out")) << report;
    EXPECT_TRUE(report.ends_with("}\n"));
    // Searches all of home, since the report is written there, outside the output folder.
    EXPECT_FALSE(HasTemporaryFiles(home.Path()));
  }
}

TEST_F(Faults, ClosedPipesAndFileSizeLimitsFailWritesNotTheRun) {
  for (int i = 0; i < 20; ++i) Write("in/p" + std::to_string(i) + ".bmp", test::RandomBmp(8, 8, 9));
  Write("in/large.bmp", test::RandomBmp(600, 600, 9));  // its JPEG is beyond 100 blocks
  Folder("piped");
  // head leaves after one line, so later output meets a closed pipe. The SIGPIPE this raises ends
  // a process by default; all 21 pictures must be converted all the same.
  RunScript(home, "\"$0\" -d -i \"$PWD/in\" -o \"$PWD/piped\" | head -1");
  EXPECT_EQ(FileCount("piped"), 21u);

  Folder("limited");
  // POSIX counts this limit in blocks of 512 bytes, so 100 blocks are 51,200 bytes. Writing beyond
  // it raises SIGXFSZ, which also ends a process by default; here it may cost the large picture
  // but not the other 20.
  const ProgramResult limited = RunScript(home, "ulimit -f 100; exec \"$0\" -i \"$PWD/in\" -o \"$PWD/limited\"");
  EXPECT_NE(limited.out.find("Files converted: 20 of 21"), std::string::npos);
  EXPECT_FALSE(fs::exists(home / "limited/large.jpg"));
  EXPECT_FALSE(HasTemporaryFiles(home / "limited"));
}

TEST_F(Faults, UnreadableInputIsSkipped) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
  Write("in/a.bmp", test::RandomBmp(4, 4, 9));
  const std::string locked = Write("in/b.bmp", test::RandomBmp(4, 4, 9));
  chmod(locked.c_str(), 0);
  const ProgramResult result = Run({"-i", home / "in", "-o", Folder("out")});
  // The locked file still counts in the total, so the user can see that one was left out.
  EXPECT_NE(result.out.find("Files converted: 1 of 2"), std::string::npos);
}

// A small file system that the test fills, when it may mount one.
class FullDisk : public Faults {
 protected:
  // A skip in SetUp keeps the test's body from running, so nothing is written to an ordinary
  // folder in the belief that it is small.
  void SetUp() override {
    full = Folder("full");
    if (mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k") != 0) {
      GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and mount rights)";
    }
  }
  // Called after a skip too, where umount merely fails and its result is ignored. It comes before
  // home is destroyed, so the folder is no longer a mount by then.
  void TearDown() override { umount(full.c_str()); }
  std::string full;
};

TEST_F(FullDisk, FailedSavesKeepTheOldFileAndLeaveNoPartialOne) {
  Write("full/big.jpg", "old picture");
  // Fill the rest of the file system.
  const std::string filler(4096, 'x');
  // 64 files of 4096 bytes make 256 KiB, four times what the file system holds. The later ones are
  // meant to find no room, and their results are not looked at.
  for (int i = 0; i < 64; ++i) Write("full/filler" + std::to_string(i), filler);
  // The input lies outside the small file system, so the lack of room strikes the output alone.
  // Its name, big, leads to the big.jpg already there.
  Write("in/big.bmp", test::RandomBmp(300, 300, 9));
  const ProgramResult result = Run({"-i", home / "in", "-o", full});
  EXPECT_NE(result.out.find("Conversion stopped"), std::string::npos);
  // The old content can survive only if the target is not emptied before the new picture is
  // complete.
  EXPECT_EQ(test::ReadFile(full + "/big.jpg"), "old picture");
  for (const auto& entry : fs::directory_iterator(full)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".quillmark-")) << entry.path();
  }
}

}  // namespace
}  // namespace quillmark
