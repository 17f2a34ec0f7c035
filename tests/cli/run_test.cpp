#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <thread>

#include "support/bmp_builder.h"
#include "support/run_program.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;
using test::ProgramResult;

// The lines after the four-line banner.
std::vector<std::string> StatusLines(const std::string& out) {
  std::vector<std::string> lines = test::OutputLines(out);
  lines.erase(lines.begin(), lines.begin() + std::min<size_t>(4, lines.size()));
  return lines;
}

class CommandLineRun : public ::testing::Test {
 protected:
  ProgramResult Run(std::vector<std::string> arguments) {
    return test::RunProgram(QUILLMARK_EXE, arguments, home);
  }
  std::string Picture(const std::string& name, bool broken = false) {
    const std::string bytes = test::RandomBmp(12, 8, 3);
    return Write(name, broken ? bytes.substr(0, bytes.size() / 2) : bytes);
  }
  std::string Write(const std::string& name, const std::string& content) {
    return home.Write(name, content);
  }
  std::vector<std::string> Outputs(const std::string& folder) const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(home / folder)) {
      if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), home / folder).string());
    }
    std::ranges::sort(files);
    return files;
  }
  std::string Out() {
    fs::create_directories(home / "out");
    return home / "out";
  }

  test::TempFolder home;
};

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
  EXPECT_EQ(Outputs("out"), (std::vector<std::string>{"a.jpg", "sub/B.jpg", "sub/deeper/c.jpg"}));
  EXPECT_EQ(result.exitCode, 0);

  EXPECT_EQ(Run({"-q", "-i", home / "in/", "-o", Out(), "--no-subfolders"}).out, "");
  EXPECT_TRUE(fs::exists(home / "out/c.jpg"));
}

TEST_F(CommandLineRun, BackslashesAndRepeatedFolderNamesAreOrdinaryNames) {
  Picture("data/x\\y.bmp");
  Picture("data/backup/data/z.bmp");
  EXPECT_EQ(Run({"-q", "-i", home / "data", "-o", Out()}).out, "");
  EXPECT_EQ(Outputs("out"), (std::vector<std::string>{"backup/data/z.jpg", "x\\y.jpg"}));
  EXPECT_FALSE(fs::exists(home / "out/x\\"));
  // Without -o the output goes beside the input.
  EXPECT_EQ(Run({"-q", "-i", home / "data/x\\y.bmp"}).out, "");
  EXPECT_TRUE(fs::exists(home / "data/x\\y.jpg"));
}

TEST_F(CommandLineRun, DamagedFileIsReportedAndSkipped) {
  Picture("in/a.bmp");
  Picture("in/b.bmp", true);
  Picture("in/c.bmp");
  EXPECT_EQ(StatusLines(Run({"-i", home / "in", "-o", Out()}).out).back(), "Files converted: 2 of 3");

  const std::vector<std::string> lines = test::OutputLines(Run({"-d", "-i", home / "in", "-o", Out()}).out);
  const auto processing = std::ranges::find(lines, "Processing: " + (home / "in/b.bmp"));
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
  const std::vector<std::string> png = StatusLines(Run({"-i", Write("photo.png", "x"), "-o", Out()}).out);
  EXPECT_EQ(png.at(2), "Import complete, new files added: 0");
  EXPECT_EQ(png.at(3), "Conversion stopped");
}

TEST_F(CommandLineRun, ListFilesAddTheExistingAcceptedFiles) {
  Picture("pics/x.bmp");
  Picture("pics/deep/y.dib");
  const std::string single = Picture("one.bmp");
  Write("pics/readme.txt", "text");
  const std::string lines[] = {home / "pics", single, home / "missing.bmp", "", single};
  std::string crlf = "\xEF\xBB\xBF", lf;
  for (const std::string& line : lines) crlf += line + "\r\n", lf += line + "\n";
  lf.pop_back();  // the last line without a line end
  for (const auto& [name, content] : {std::pair{"list.txt", crlf}, std::pair{"list.LST", lf}}) {
    const ProgramResult result = Run({"-q", "-i", Write(name, content), "-o", Out()});
    EXPECT_EQ(result.out, "") << name;
    // Sub-folders count from a folder import; a list import has none.
    EXPECT_EQ(Outputs("out"), (std::vector<std::string>{"one.jpg", "x.jpg", "y.jpg"})) << name;
    fs::remove_all(home / "out");
  }
}

// Every file of a folder, name and bytes.
std::map<std::string, std::string> FolderContent(const std::string& folder) {
  std::map<std::string, std::string> content;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      content[fs::relative(entry.path(), folder).string()] = test::ReadFile(entry.path().string());
    }
  }
  return content;
}

TEST_F(CommandLineRun, ThreadsChangeNothingButTheSpeed) {
  for (int i = 0; i < 12; ++i) Picture("in/" + std::string(i < 6 ? "" : "sub/") + "p" + std::to_string(i) + ".bmp", i == 5);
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
  EXPECT_TRUE(outputs[0] == outputs[1]);
  EXPECT_EQ(lines[0], lines[1]);
  EXPECT_NE(lines[0].find("Files converted: 11 of 12"), std::string::npos);
}

TEST_F(CommandLineRun, InvalidJobValuesStopWithOneLine) {
  const std::string picture = Picture("in/a.bmp");
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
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
      {{"-o", home / "no/such/folder"}, "Invalid output folder"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"-q", "-i", picture};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(Run(arguments).out, "Error: " + std::string(c.error) + "\r\n") << c.arguments[0];
  }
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
  EXPECT_EQ(Run({"-q", "-i", picture, "--gamma=9.99", "--brightness=-100", "--width=-50",
                 "--height=100", "--jpg-quality=1"}).out,
            "");
}

}  // namespace
}  // namespace quillmark

namespace quillmark {
namespace {

// One JSON line a file, in list order; standard output as without it.
TEST_F(CommandLineRun, TheRunReportRecordsEveryFile) {
  const std::string good = Picture("in/a.bmp");
  const std::string broken = Picture("in/b\"q.bmp", true);
  const std::string report = home / "report.jsonl";
  const ProgramResult plain = Run({"-i", good, "-o", Out()});
  const ProgramResult withFile = Run({"-i", home / "in", "-o", Out(), "--report=" + report});
  const ProgramResult toError = Run({"-i", good, "-o", Out(), "--report=-"});
  EXPECT_EQ(toError.out, plain.out);

  std::vector<std::string> lines;
  const std::string text = test::ReadFile(report);
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), 2u) << test::ReadFile(report);
  std::ranges::sort(lines);  // the list's order depends on the names' buckets
  const std::string& converted = lines[0].find("\"converted\"") != std::string::npos ? lines[0] : lines[1];
  const std::string& failed = &converted == &lines[0] ? lines[1] : lines[0];
  EXPECT_TRUE(converted.starts_with("{\"input\":\"" + good + "\",\"output\":\"" + home / "out/a.jpg" +
                                    "\",\"status\":\"converted\",\"reason\":\"\",\"milliseconds\":"))
      << converted;
  EXPECT_NE(converted.find("\"bytes_in\":" + std::to_string(fs::file_size(good))), std::string::npos);
  EXPECT_NE(converted.find("\"bytes_out\":" + std::to_string(fs::file_size(home / "out/a.jpg")) + "}"),
            std::string::npos);
  EXPECT_TRUE(failed.starts_with("{\"input\":\"" + home / "in/b\\\"q.bmp" + "\",\"output\":\"\",\"status\":\"failed\""))
      << failed;
  EXPECT_EQ(failed.find("\"reason\":\"\""), std::string::npos) << failed;  // says why
  EXPECT_NE(toError.err.find("{\"input\":\"" + good + "\""), std::string::npos) << toError.err;

  const ProgramResult unwritable = Run({"-i", good, "-o", Out(), "--report=" + home / "no/such/report"});
  EXPECT_NE(unwritable.err.find("quillmark: the report cannot be written: " + home / "no/such/report"),
            std::string::npos);
}

}  // namespace
}  // namespace quillmark

namespace quillmark {
namespace {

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
  EXPECT_NE(onTerminal.err.find("\r\033[KConverted 3 of 3, "), std::string::npos) << onTerminal.err;
  EXPECT_TRUE(onTerminal.err.ends_with("\r\033[K")) << onTerminal.err;
  const ProgramResult quiet = test::RunProgram(QUILLMARK_EXE, {"-q", "-i", home / "in", "-o", Out()}, home,
                                               {{"TERM", "xterm"}}, test::ErrorOutput::Terminal);
  EXPECT_EQ(quiet.err, "");
}

}  // namespace
}  // namespace quillmark

namespace quillmark {
namespace {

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
    std::vector<std::thread> runs;
    for (int index = 0; index < count; ++index) {
      runs.emplace_back([&, index] {
        Run({"-q", "-i", home / "in", "-o", home / folder, "--shard=" + std::to_string(index) + "/" + std::to_string(count)});
      });
    }
    for (std::thread& run : runs) run.join();
    EXPECT_EQ(contents(folder), whole) << count << " shards";
  }
  const ProgramResult invalid = Run({"-i", home / "in", "-o", home / "whole", "--shard=3/3"});
  EXPECT_NE(invalid.out.find("Error: Invalid shard value"), std::string::npos) << invalid.out;
}

}  // namespace
}  // namespace quillmark

namespace quillmark {
namespace {

// A dry run names every file as a run would and writes nothing.
TEST_F(CommandLineRun, ADryRunPlansEveryOutputAndWritesNothing) {
  const std::string top = Picture("in/a.bmp");
  const std::string deeper = Picture("in/sub/a.bmp");
  const std::string other = Picture("in/b.bmp");
  const std::string broken = Picture("in/c.bmp", true);
  const std::string out = Out();
  Write("out/b.jpg", "older");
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
  EXPECT_EQ(lines.back(), "Files that would be converted: 3 of 4");
  const ProgramResult reported = Run({"-i", other, "-o", out, "--dry-run", "--report=-"});
  EXPECT_NE(reported.err.find("\"status\":\"planned\""), std::string::npos) << reported.err;
  EXPECT_NE(reported.err.find("\"bytes_out\":0}"), std::string::npos) << reported.err;
  EXPECT_EQ(Outputs("out"), std::vector<std::string>{"b.jpg"});
  EXPECT_EQ(test::ReadFile(out + "/b.jpg"), "older");
}

}  // namespace
}  // namespace quillmark
