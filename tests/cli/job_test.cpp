// Command-line jobs: the run report, exit statuses, shards, resumed jobs,
// dry runs and profiles exported from the window.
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
#include "platform/instance_lock.h"
#include "support/bmp_builder.h"
#include "support/jobs.h"
#include "support/run_program.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;
using test::CommandLineRun;
using test::FolderContent;
using test::ProgramResult;
using test::StatusLines;

// Debug mode and the report say whether the output carries the colour
// profile its BMP embeds.
TEST_F(CommandLineRun, DebugModeAndTheReportTellTheColourProfile) {
  const std::vector<uint8_t> bytes = test::V5BmpWithProfile(12, 8, test::kProfileEmbedded, test::IccProfile(300));
  const std::string withProfile = Write("in/p.bmp", std::string(bytes.begin(), bytes.end()));
  const std::string plain = Picture("in/q.bmp");
  for (const auto& [input, carried] : {std::pair{withProfile, true}, std::pair{plain, false}}) {
    SCOPED_TRACE(input);
    // One run serves both checks: the debug lines go to standard output and --report=- puts the
    // report on standard error, so neither text can satisfy the search meant for the other.
    const ProgramResult result = Run({"-i", input, "-o", Out(), "-d", "--report=-"});
    EXPECT_EQ(result.out.find("Colour profile: carried") != std::string::npos, carried) << result.out;
    // The closing brace belongs to the search: it pins the value as the end of its JSON object, so
    // a field added behind colour_profile shows up here.
    EXPECT_NE(result.err.find(std::string("\"colour_profile\":") + (carried ? "true" : "false") + "}"),
              std::string::npos)
        << result.err;
  }
}

// One JSON line a file, in list order; standard output as without it.
TEST_F(CommandLineRun, TheRunReportRecordsEveryFile) {
  const std::string good = Picture("in/a.bmp");
  // The quote in the name has to be escaped in the report, and the checks below expect this
  // picture to fail, so one file covers both the escaping and the failed record.
  const std::string broken = Picture("in/b\"q.bmp", true);
  const std::string report = home / "report.jsonl";
  const ProgramResult plain = Run({"-i", good, "-o", Out()});
  const ProgramResult withFile = Run({"-i", home / "in", "-o", Out(), "--report=" + report});
  const ProgramResult toError = Run({"-i", good, "-o", Out(), "--report=-"});
  EXPECT_EQ(toError.out, plain.out);

  std::vector<std::string> lines;
  const std::string text = test::ReadFile(report);
  // Cuts the text at newlines. A last line without a newline would be dropped, so the count of two
  // below also demands that the report ends its last record with one.
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), 2u) << test::ReadFile(report);
  std::ranges::sort(lines);  // the list's order depends on the names' buckets
  // Both branches are elements of the vector, so the reference binds to the element itself and not
  // to a copy. The next line depends on that: it compares addresses to find the other record.
  const std::string& converted = lines[0].find("\"converted\"") != std::string::npos ? lines[0] : lines[1];
  const std::string& failed = &converted == &lines[0] ? lines[1] : lines[0];
  EXPECT_TRUE(converted.starts_with("{\"input\":\"" + good + "\",\"output\":\"" + home / "out/a.jpg" +
                                    "\",\"status\":\"converted\",\"reason\":\"\",\"milliseconds\":"))
      << converted;
  EXPECT_NE(converted.find("\"bytes_in\":" + std::to_string(fs::file_size(good))), std::string::npos);
  // With the comma the whole number is compared; without it a size of 631 would also be found at
  // the start of 6310.
  EXPECT_NE(converted.find("\"bytes_out\":" + std::to_string(fs::file_size(home / "out/a.jpg")) + ","),
            std::string::npos);
  EXPECT_TRUE(failed.starts_with("{\"input\":\"" + home / "in/b\\\"q.bmp" + "\",\"output\":\"\",\"status\":\"failed\""))
      << failed;
  EXPECT_EQ(failed.find("\"reason\":\"\""), std::string::npos) << failed;  // says why
  EXPECT_NE(toError.err.find("{\"input\":\"" + good + "\""), std::string::npos) << toError.err;
}

// A report never takes the place of anything the job reads or writes, nor
// of anything but a regular file: the job ends before it converts a file.
TEST_F(CommandLineRun, AReportThatWouldReplaceSomethingStopsTheJobFirst) {
  const std::string first = Picture("in/a.bmp");
  const std::string second = Picture("in/b.bmp");
  const std::string list = Write("list.txt", first + "\n");
  const std::string out = Out();
  Write("out/old.jpg", "older output");
  const std::string kept = Write("kept.txt", "kept");
  fs::create_symlink(kept, home / "link.jsonl");
  // Opening a FIFO for writing blocks until a reader comes, so a program that opened this report
  // before checking its kind would hang the test.
  ASSERT_EQ(mkfifo((home / "fifo").c_str(), 0600), 0);
  struct Case {
    std::string input, report, reason;
  };
  // The second row reaches in/a.bmp by way of in/../in, so comparing the paths as text would miss
  // it. new.JPG does not exist yet: its extension, though in capitals, is enough to make it a
  // possible output name. Where the input is a list, the list file itself is protected.
  const Case cases[] = {
      {home / "in", second, "it is an input of the job"},
      {home / "in", home / "in/../in/a.bmp", "it is an input of the job"},
      {list, list, "it is the input of the job"},
      {home / "in", out + "/old.jpg", "an output of the job may take its name"},
      {home / "in", out + "/new.JPG", "an output of the job may take its name"},
      {home / "in", out, "it is not a regular file"},
      {home / "in", home / "link.jsonl", "it is not a regular file"},
      {home / "in", home / "fifo", "it is not a regular file"},
      {home / "in", "/dev/null", "it is not a regular file"},
      {home / "in", home / "no/such/report.jsonl", "its folder does not exist or cannot be written"},
  };
  const std::string pictureBytes = test::ReadFile(second);
  for (const Case& c : cases) {
    // -q leaves the error as the whole of standard output, so the text can be compared in full,
    // with its CR LF ending.
    const ProgramResult result = Run({"-q", "-i", c.input, "-o", out, "--report=" + c.report, "--exit-code"});
    EXPECT_EQ(result.out, "Error: Invalid report file (" + c.reason + "): " + c.report + "\r\n") << c.report;
    EXPECT_EQ(result.exitCode, 2) << c.report;
    // With old.jpg as the sole entry, no picture was converted and no report was created in the
    // output folder.
    EXPECT_EQ(Outputs("out"), std::vector<std::string>{"old.jpg"}) << c.report;
  }
  EXPECT_EQ(test::ReadFile(second), pictureBytes);
  EXPECT_EQ(test::ReadFile(list), first + "\n");
  EXPECT_TRUE(fs::is_symlink(home / "link.jsonl"));
  EXPECT_TRUE(fs::is_fifo(home / "fifo"));
  EXPECT_EQ(test::ReadFile(kept), "kept");
  // In the output folder under another extension it is no output's name.
  EXPECT_EQ(Run({"-q", "-i", home / "in", "-o", out, "--report=" + out + "/run.jsonl"}).out, "");
  EXPECT_TRUE(fs::exists(out + "/run.jsonl"));
  // A mask that still gives an output the report's name fails that file.
  const ProgramResult masked = Run({"-q", "-i", first, "-o", out, "--report=" + out + "/run.jsonl",
                                    "--filename-mask=run.jsonl", "--exit-code"});
  // Status 1 and not 2: the mask gives the output the literal name run.jsonl, which does not stop
  // the job at its start but fails the one file that would take the name.
  EXPECT_EQ(masked.exitCode, 1);
  EXPECT_NE(test::ReadFile(out + "/run.jsonl").find("\"reason\":\"the output would replace the run report\""),
            std::string::npos);
}

// A dry run's report says what each output would replace; names that are
// not UTF-8 come back byte for byte from a reader that decodes them with
// surrogate escapes.
TEST_F(CommandLineRun, TheReportKeepsMarksAndTheBytesOfNames) {
  // 0xE9 is a letter in Latin-1, but in UTF-8 it starts a sequence that the dot leaves incomplete.
  // The dot also ends the hex escape in the literal; a hex digit there would become part of it.
  const std::string odd = Picture("in/caf\xE9.bmp");
  const std::string out = Out();
  Write("out/caf\xE9.jpg", "older");
  const ProgramResult planned = Run({"-i", odd, "-o", out, "--dry-run", "--report=-"});
  // The byte turns into a lone low surrogate, 0xDC00 + 0xE9 = 0xDCE9, from which a reader can get
  // 0xE9 back.
  EXPECT_NE(planned.err.find("{\"input\":\"" + home / "in/caf\\udce9.bmp\""), std::string::npos) << planned.err;
  EXPECT_NE(planned.err.find("\"status\":\"planned\",\"reason\":\"replaces an existing file\""), std::string::npos)
      << planned.err;
  // Valid UTF-8 passes unchanged, and bytes outside it are escaped one at a time: ED A0 80 becomes
  // dced, dca0 and dc80, while the exclamation mark behind it stays plain. Quotes and backslashes
  // get a backslash in front, and a newline becomes 000a.
  const struct {
    std::string text, json;
  } cases[] = {{"caf\xC3\xA9", "\"caf\xC3\xA9\""},
               {"caf\xE9", "\"caf\\udce9\""},
               {"\xED\xA0\x80!", "\"\\udced\\udca0\\udc80!\""},  // an encoded surrogate is no UTF-8
               {"\xF0\x9F\x98", "\"\\udcf0\\udc9f\\udc98\""},    // a sequence cut short
               {"q\"b\\\n", "\"q\\\"b\\\\\\u000a\""}};
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.json;
}

// --exit-code tells a scheduler how the job ended; without it the status
// is always 0.
TEST_F(CommandLineRun, TheExitCodeTellsHowTheJobEnded) {
  const std::string good = Picture("good/a.bmp");
  Picture("mixed/a.bmp");
  Picture("mixed/b.bmp", true);
  fs::create_directories(home / "empty");
  // Status 0 includes a job with nothing to convert, 1 means that the job ran but a file failed,
  // and 2 that it could not run as asked. Shard 2/2 is out of range because indexes start at 0. In
  // the last row, -i finds the -q appended below where its value should be.
  const struct {
    std::vector<std::string> arguments;
    int status;
  } cases[] = {
      {{"-i", home / "good"}, 0},
      {{"-i", home / "empty"}, 0},
      {{"-i", home / "mixed"}, 1},
      {{"-i", home / "missing"}, 2},
      {{"-i", home / "good", "--shard=2/2"}, 2},
      {{"-i", home / "good", "--jpg-quality=0"}, 2},
      {{"-i"}, 2},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"-q", "-o", Out()});
    EXPECT_EQ(Run(arguments).exitCode, 0) << arguments[1];
    // In the last row the flag now stands behind the rejected option, and it must count all the
    // same.
    arguments.push_back("--exit-code");
    EXPECT_EQ(Run(arguments).exitCode, c.status) << arguments[1];
    // Told before the parse reaches it, too.
    arguments.pop_back();
    arguments.insert(arguments.begin(), "--exit-code");
    EXPECT_EQ(Run(arguments).exitCode, c.status) << arguments[1];
  }
}

// The lock of a shard belongs to its job: another job's same shard runs
// beside it, the same shard of the same job does not, and says so when
// asked for an exit status.
TEST_F(CommandLineRun, ShardsOfDifferentJobsRunSideBySide) {
  Picture("in/a.bmp");
  Picture("other/b.bmp");
  const std::vector<std::string> held{"-q", "-i", home / "in", "-o", Out(), "--shard=0/1"};
  // The lock's file is named after the lock, with dashes for spaces: Quillmark 2.9 shard 0 of 1
  // becomes Quillmark-2.9-shard-0-of-1, and so on. If the two spellings drift apart, the test
  // locks a file that the runs do not look at.
  std::string lockFile = InstanceLockName(held);
  std::ranges::replace(lockFile, ' ', '-');
  fs::create_directories(home / "runtime");
  // The test plays the first run by holding the lock itself. A flock belongs to the open file
  // description, so it shuts out other processes until the descriptor is closed at the end.
  const int lock = open((home / ("runtime/" + lockFile)).c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  EXPECT_EQ(Run({"-q", "-i", home / "other", "-o", Out(), "--shard=0/1"}).out, "");
  EXPECT_EQ(Outputs("out"), std::vector<std::string>{"b.jpg"});
  std::vector<std::string> again = held;
  again.push_back("--exit-code");
  const ProgramResult refused = Run(again);
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_TRUE(refused.err.starts_with("quillmark: not started: another run")) << refused.err;
  // Without --exit-code the same message is written, so it does not depend on the option.
  EXPECT_EQ(Run(held).err, refused.err);
  EXPECT_EQ(Outputs("out"), std::vector<std::string>{"b.jpg"});
  close(lock);
}

// A console run refused because the window holds the lock says so on
// standard error, with or without --exit-code, and converts nothing; a
// second window stays silent.
TEST_F(CommandLineRun, AConsoleRunRefusedByTheLockSaysWhoHoldsIt) {
  Picture("in/a.bmp");
  fs::create_directories(home / "runtime");
  // EnsureSingleInstance runs inside the test process, which has to look in the same runtime
  // folder as the runs it starts. The variable is set for this one call and removed again, so it
  // does not linger for later tests.
  setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
  // Empty parameters describe a start of the window, so the lock records the window as its holder.
  // Plain console runs ask for a lock of this same name, which is why they collide with it.
  const InstanceLockResult window = EnsureSingleInstance("Quillmark 2.9", RoleOf({}).holder);
  unsetenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(window.lock);
  const std::string line = "quillmark: not started: the program's window (process " + std::to_string(getpid()) +
                           ") holds the lock " + (home / "runtime/Quillmark-2.9") + ": close it, then run again\n";
  for (const bool exitCode : {false, true}) {
    std::vector<std::string> arguments{"-q", "-i", home / "in", "-o", Out()};
    if (exitCode) arguments.push_back("--exit-code");
    const ProgramResult refused = Run(arguments);
    EXPECT_EQ(refused.err, line);
    EXPECT_EQ(refused.exitCode, exitCode ? 2 : 0);
  }
  EXPECT_TRUE(Outputs("out").empty());
  // A bare file name is a start of the window and not a console run, hence the silence.
  EXPECT_EQ(Run({home / "in/a.bmp"}).err, "");
}

// Without any folder for the lock (a container's user with HOME=/ and no
// runtime folder) the program says so in one line, with and without
// --exit-code, and converts nothing.
TEST_F(CommandLineRun, NoFolderForTheLockIsAFailureNotASecondInstance) {
  Picture("in/a.bmp");
  // The three variables go together: under the XDG rules the cache folder falls back to one below
  // HOME, so taking out XDG_CACHE_HOME alone could still leave a place for the lock.
  const test::Environment noFolder{{"XDG_RUNTIME_DIR", std::nullopt}, {"XDG_CACHE_HOME", std::nullopt},
                                   {"HOME", std::nullopt}};
  for (const bool exitCode : {false, true}) {
    std::vector<std::string> arguments{"-i", home / "in", "-o", Out()};
    if (exitCode) arguments.push_back("--exit-code");
    const ProgramResult result = test::RunProgram(QUILLMARK_EXE, arguments, home, noFolder);
    EXPECT_EQ(result.exitCode, exitCode ? 2 : 0);
    EXPECT_EQ(result.err,
              "quillmark: not started: no private folder for the lock: set XDG_RUNTIME_DIR, or HOME to a writable "
              "folder\n");
    EXPECT_TRUE(Outputs("out").empty());
  }
}

// A resumed job ends with the files of one whole run, byte for byte, and
// converts only what is missing.
TEST_F(CommandLineRun, SkipExistingResumesAJob) {
  for (int i = 0; i < 10; ++i) Picture("in/" + std::string(i % 3 ? "" : "sub/") + "p" + std::to_string(i) + ".bmp");
  // The second mask puts the width into the name, so an existing output can be recognised only
  // once the picture's size is known.
  for (const char* mask : {"%filename%.%ext%", "%filename%_%width%.%ext%"}) {
    fs::remove_all(home / "whole");
    fs::remove_all(home / "resumed");
    fs::create_directories(home / "whole");
    fs::create_directories(home / "resumed/sub");
    const std::string maskOption = std::string("--filename-mask=") + mask;
    // The watermark prints the file's name, so the bytes depend on the input's name and not just
    // on its pixels.
    Run({"-q", "-i", home / "in", "-o", home / "whole", maskOption, "--wm-text=%filename%", "--wm-font=DejaVu Sans"});
    const std::map<std::string, std::string> whole = FolderContent(home / "whole");
    ASSERT_EQ(whole.size(), 10u);
    // A run killed half way: some outputs written, a temporary file left.
    int copied = 0;
    for (const auto& [name, bytes] : whole) {
      // Takes entries 0, 2, 4, 6 and 8 of the sorted map: five of ten, the source of both fives
      // expected below.
      if (copied++ % 2 == 0) Write("resumed/" + name, bytes);
    }
    Write("resumed/.quillmark-killed01", "part of a file");
    // Beside the folder and not in it, or the report would turn up in the folder comparison.
    const std::string report = home / "resumed.jsonl";
    const ProgramResult result =
        Run({"-i", home / "in", "-o", home / "resumed", maskOption, "--wm-text=%filename%",
             "--wm-font=DejaVu Sans", "--skip-existing", "--report=" + report, "--exit-code"});
    EXPECT_EQ(FolderContent(home / "resumed"), whole) << mask;
    EXPECT_EQ(result.exitCode, 0);
    const std::vector<std::string> lines = StatusLines(result.out);
    // The totals are the last two status lines. With fewer than two lines the unsigned index wraps
    // to a huge number, and at() throws instead of reading out of bounds.
    EXPECT_EQ(lines.at(lines.size() - 2), "Files converted: 5 of 10") << result.out;
    EXPECT_EQ(lines.back(), "Files skipped, their output existing: 5");
    const std::string text = test::ReadFile(report);
    size_t skipped = 0;
    // Moving on by one from a match keeps find from returning the same place for ever.
    for (size_t at = 0; (at = text.find("\"status\":\"skipped\"", at)) != std::string::npos; ++at) ++skipped;
    EXPECT_EQ(skipped, 5u) << text;
  }
  // A placeholder whose text may change between runs makes the job refuse --skip-existing, in the
  // mask as in the watermark text. %RND% comes back as %rnd%: names are matched without regard to
  // case and reported in small letters.
  const struct {
    std::string option, subject;
  } refused[] = {{"--filename-mask=%n%.%ext%", "the filename mask holds %n%"},
                 {"--filename-mask=%filename%_%RND%.%ext%", "the filename mask holds %rnd%"},
                 {"--filename-mask=%yyyy%/%filename%.%ext%", "the filename mask holds %yyyy%"},
                 {"--wm-text=No. %n%", "the watermark text holds %n%"}};
  for (const auto& c : refused) {
    EXPECT_EQ(Run({"-q", "-i", home / "in", "-o", Out(), "--skip-existing", c.option}).out,
              "Error: --skip-existing needs outputs that come out the same in every run, but " + c.subject + "\r\n");
  }
}

// Only a file, or a link to one, is an existing output: a folder or a link
// to nothing under an output's name fails its file, which --exit-code tells.
TEST_F(CommandLineRun, SkipExistingFailsOutputNamesThatAreNoFiles) {
  for (const char* name : {"file", "linked", "folder", "dangling"}) Picture(std::string("in/") + name + ".bmp");
  Write("out/file.jpg", "kept");
  Write("elsewhere.jpg", "kept too");
  fs::create_symlink(home / "elsewhere.jpg", home / "out/linked.jpg");
  fs::create_directories(home / "out/folder.jpg");
  // The target does not exist. A check that follows links would call this name free, so the entry
  // itself has to be looked at.
  fs::create_symlink(home / "nothing.jpg", home / "out/dangling.jpg");
  const std::string report = home / "report.jsonl";
  const ProgramResult result =
      Run({"-q", "-i", home / "in", "-o", Out(), "--skip-existing", "--exit-code", "--report=" + report});
  EXPECT_EQ(result.exitCode, 1);
  const std::string text = test::ReadFile(report);
  for (const char* name : {"file", "linked"}) {
    EXPECT_NE(text.find(std::string(name) + ".jpg\",\"status\":\"skipped\""), std::string::npos) << name << text;
  }
  const std::string failed = "\"status\":\"failed\",\"reason\":\"its output's name is taken by a folder, a link to "
                             "nothing or another kind of file\"";
  size_t failures = 0;
  for (size_t at = 0; (at = text.find(failed, at)) != std::string::npos; ++at) ++failures;
  EXPECT_EQ(failures, 2u) << text;
  EXPECT_EQ(test::ReadFile(home / "out/file.jpg"), "kept");
}

// Two and three shards, run side by side, make the outputs of one run,
// byte for byte.
TEST_F(CommandLineRun, ShardsTogetherMakeTheOutputsOfOneRun) {
  for (int i = 0; i < 24; ++i) Picture("in/" + std::string(i % 2 ? "odd/" : "") + "p" + std::to_string(i) + ".bmp");
  const auto contents = [&](const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& file : Outputs(folder)) files[file] = test::ReadFile(home / (folder + "/" + file));
    return files;
  };
  fs::create_directories(home / "whole");
  Run({"-q", "-i", home / "in", "-o", home / "whole"});
  const std::map<std::string, std::string> whole = contents("whole");
  ASSERT_EQ(whole.size(), 24u);
  for (const int count : {2, 3}) {
    const std::string folder = "shards" + std::to_string(count);
    fs::create_directories(home / folder);
    // The runs are processes of their own that may overlap; the threads start them and wait. index
    // is captured by value because the loop changes it, the rest by reference, which holds because
    // the threads are joined before this round ends.
    std::vector<std::thread> runs;
    for (int index = 0; index < count; ++index) {
      runs.emplace_back([&, index] {
        Run({"-q", "-i", home / "in", "-o", home / folder, "--shard=" + std::to_string(index) + "/" + std::to_string(count)});
      });
    }
    // The folder may be compared only after the last run has ended, and a std::thread destroyed
    // while still joinable would terminate the test program.
    for (std::thread& run : runs) run.join();
    EXPECT_EQ(contents(folder), whole) << count << " shards";
  }
  const ProgramResult invalid = Run({"-i", home / "in", "-o", home / "whole", "--shard=3/3"});
  EXPECT_NE(invalid.out.find("Error: Invalid shard value"), std::string::npos) << invalid.out;
}

// A dry run names every file as a run would and writes nothing.
TEST_F(CommandLineRun, ADryRunPlansEveryOutputAndWritesNothing) {
  const std::string top = Picture("in/a.bmp");
  const std::string deeper = Picture("in/sub/a.bmp");
  const std::string other = Picture("in/b.bmp");
  const std::string broken = Picture("in/c.bmp", true);
  const std::string out = Out();
  Write("out/b.jpg", "older");
  // With --no-subfolders, in/sub/a.bmp loses its folder, so both pictures named a.bmp aim at
  // out/a.jpg.
  const ProgramResult result = Run({"-i", home / "in", "-o", out, "--no-subfolders", "--dry-run"});
  const std::vector<std::string> lines = StatusLines(result.out);
  const auto has = [&](const std::string& line) { return std::ranges::find(lines, line) != lines.end(); };
  EXPECT_TRUE(has("Would write: " + other + " -> " + out + "/b.jpg [replaces an existing file]")) << result.out;
  // a.bmp and sub/a.bmp both become a.jpg: the later one is marked.
  const bool topFirst = has("Would write: " + top + " -> " + out + "/a.jpg");
  EXPECT_TRUE(has("Would write: " + (topFirst ? deeper : top) + " -> " + out +
                  "/a.jpg [same name as an earlier file, which it would replace]"))
      << result.out;
  EXPECT_TRUE(std::ranges::any_of(lines, [&](const std::string& line) {
    return line.starts_with("Would fail: " + broken + " (");
  }));
  // Both a.bmp files count, although one would replace the other; the broken c.bmp does not.
  EXPECT_EQ(lines.back(), "Files that would be converted: 3 of 4");
  const ProgramResult reported = Run({"-i", other, "-o", out, "--dry-run", "--report=-"});
  EXPECT_NE(reported.err.find("\"status\":\"planned\""), std::string::npos) << reported.err;
  EXPECT_NE(reported.err.find("\"bytes_out\":0,"), std::string::npos) << reported.err;
  EXPECT_EQ(Outputs("out"), std::vector<std::string>{"b.jpg"});
  EXPECT_EQ(test::ReadFile(out + "/b.jpg"), "older");
}

// A job designed in the window, exported as a profile, converts on the
// console into the same bytes as the window's own conversion.
TEST_F(CommandLineRun, AnExportedProfileGivesTheWindowsOutputs) {
  for (const char* name : {"a.bmp", "b.bmp"}) Picture("in/" + std::string(name));
  const std::string mark = Write("mark.bmp", test::RandomBmp(4, 3, 9));
  // Each case changes settings on top of the window's defaults. The first changes none, so it
  // tests by itself that the profile makes up for defaults that differ on the console.
  const struct {
    const char* name;
    std::function<void(Settings&)> change;
  } cases[] = {
      {"window defaults", [](Settings&) {}},
      {"frame", [](Settings& s) {
         s.doFrame = FrameKind::Solid, s.solidLeft = 2, s.solidTop = 0, s.solidBottom = 3;
         s.solidLeftColor = "00FF00", s.solidBottomColor = "0000FF", s.solidOpacity = 128;
       }},
      {"text watermark", [](Settings& s) {
         s.doWatermark = WatermarkKind::Text, s.text = "%filename% %width%", s.fontSize = 7, s.fontColor = "FF0000";
         s.textPosition = Position::MiddleCenter, s.textXOffset = 0, s.backOpacity = 90, s.fontStyle = TextStyle::Bold;
       }},
      {"picture watermark", [&](Settings& s) {
         s.doWatermark = WatermarkKind::Image, s.image = mark, s.imageOpacity = 100, s.imageXOffset = 1;
       }},
      {"resize", [](Settings& s) {
         s.doImageResize = 1, s.imageWidth = 50, s.imageWidthUnit = SizeUnit::Percent, s.imageHeight = 3;
         s.imageResizeAlgorithm = ResizeFilter::Box;
       }},
      {"rotation", [](Settings& s) {
         s.doImageRotation = 1, s.imageRotationType = RotationKind::Advanced, s.imageRotation = 30;
         s.imageRotationBackColor = "FFFF00";
       }},
      {"colour and greyscale", [](Settings& s) {
         s.doImageColorCorrection = 1, s.imageContrast = 20, s.imageGamma = 1.3f, s.doImageGreyscale = 1;
         s.doImageFlipVertical = 1;
       }},
      {"dither", [](Settings& s) { s.doImageDither = 1, s.imageDitherAlgorithm = DitherAlgorithm::Bayer8; }},
      {"encoding and names", [](Settings& s) {
         s.jpgQuality = 60, s.jpgChroma = ChromaSubsampling::Medium, s.jpgSaveAs = JpegEncoding::Progressive;
         s.filenameMask = " %filename%_%width%x%height%.%ext%";
         s.doImageRotation = 0, s.imageRotation = 90;  // off: left out
       }},
  };
  Settings console;
  // The second argument chooses the defaults, true for the console and false for the window. The
  // export below gets both sets of settings, so it can tell where the window departs from the
  // console.
  ApplyDefaultSettings(console, true, Edition{}, {});
  const FormatRegistry registry = BuildFormatRegistry();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Settings window;
    ApplyDefaultSettings(window, false, Edition{}, {});
    c.change(window);

    const std::string windowOut = home / "window";
    fs::remove_all(windowOut);
    fs::create_directories(windowOut);
    JobState job;
    ResetJobState(job, registry, Edition{});
    test::RecordedEvents events;
    for (const char* name : {"a.bmp", "b.bmp"}) ASSERT_TRUE(AddInputFile(job.inputs, home / (std::string("in/") + name), events));
    ConversionProgress progress;
    progress.Reset();
    // The window's side runs inside the test, without the option parser; the console side below
    // starts the program and hands it the settings through the profile alone.
    RunConversionJob(window, test::PreparedSetup(window, windowOut), job.inputs, registry, job.masks, progress,
                     events);

    const ExportedProfile profile = ExportCliProfile(window, console, "today");
    // front() on an empty list would be undefined, but gtest evaluates the message only when the
    // check fails, and then the list has an entry.
    EXPECT_TRUE(profile.unexpressed.empty()) << profile.unexpressed.front();
    // This bears on the last case, where the angle is 90 but rotation is off; the case that does
    // rotate uses 30 and does not trip it.
    EXPECT_EQ(profile.text.find("--rotation = 90"), std::string::npos) << profile.text;
    fs::remove_all(home / "out");
    Run({"-q", "-i", home / "in", "-o", Out(), "--profile=" + Write("job.ini", profile.text)});
    const std::vector<std::string> outputs = Outputs("window");
    // Without this, two empty folders would compare equal and the loop below would check nothing.
    ASSERT_EQ(outputs.size(), 2u) << ::testing::PrintToString(events.reasons);
    EXPECT_EQ(Outputs("out"), outputs) << profile.text;
    for (const std::string& output : outputs) {
      EXPECT_EQ(test::ReadFile(home / ("out/" + output)), test::ReadFile(home / ("window/" + output))) << output;
    }
  }
}

}  // namespace
}  // namespace quillmark
