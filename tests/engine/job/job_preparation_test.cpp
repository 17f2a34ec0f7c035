/*
 * Exercises PrepareJob, which turns settings and a request into a conversion setup, or names the
 * check that failed and its subject. The fixture makes real folders, fills in default settings and
 * collects the lines the call reports. The tests change settings or request, call Prepare and
 * compare the failed check, the resolved paths, the setup or the lines. Which check is reported
 * first matters too, so some cases hold two faults at once.
 */
#include "engine/job/job_preparation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/formats/save_options.h"
#include "platform/paths.h"
#include "support/pictures.h"
#include "support/temp_folder.h"

namespace quillmark {
namespace {

// Settings and request carry over from one case to the next within a test, so a case loop has to
// set again whatever an earlier case may have changed.
class JobPreparation : public ::testing::Test {
 protected:
  JobPreparation() {
    ApplyDefaultSettings(settings, true, Edition{}, {});
    // The .keep files are there for the sake of their folders: several cases count on out and
    // program/pics being present.
    folder.Write("out/.keep", "");
    folder.Write("program/pics/.keep", "");
    request.baseFolder = folder / "program/";
  }
  // Clears the lines first, so that they hold the report of this one call.
  PreparedJob Prepare() {
    lines.clear();
    return PrepareJob(settings, registry, Edition{}, request, [&](const std::string& line) { lines.push_back(line); });
  }
  // Gives the request an existing output folder and a listed count above 0, and so also repairs
  // what a case before it has emptied.
  void FromWindow() {
    request.origin = JobOrigin::Window;
    request.outputFolder = folder / "out";
    request.listedFiles = 3;
  }

  test::TempFolder folder;
  FormatRegistry registry = BuildFormatRegistry();
  Settings settings;
  JobRequest request;
  std::vector<std::string> lines;
};

TEST_F(JobPreparation, WindowChecksInTheirOrder) {
  struct Case {
    const char* name;
    std::function<void(Settings&, JobRequest&)> change;
    JobCheck failed;
    std::string subject;
  };
  const std::string missing = folder / "missing.png";
  // A plain file used where a folder is wanted; the subject expected for it still ends in a slash.
  folder.Write("file", "x");
  // Cases with two faults pin the order: moving the font check ahead of the width check, say,
  // would change the reported result. In the height case a width of -5 gets past its own check, so
  // the height is the one that fails.
  const Case cases[] = {
      {"nothing listed, before an empty folder",
       [](Settings&, JobRequest& r) { r.listedFiles = 0, r.outputFolder.clear(); },
       JobCheck::EmptyInputList, ""},
      {"empty output folder", [](Settings&, JobRequest& r) { r.outputFolder.clear(); },
       JobCheck::EmptyOutputFolder, ""},
      {"output folder that is a file", [&](Settings&, JobRequest& r) { r.outputFolder = folder / "file"; },
       JobCheck::OutputFolder, folder / "file/"},
      {"width 0 before a missing font",
       [](Settings& s, JobRequest&) {
         s.doImageResize = 1, s.imageHeight = 10;
         s.doWatermark = WatermarkKind::Text, s.font = "No Such Font Anywhere";
       },
       JobCheck::Width, ""},
      {"height 0", [](Settings& s, JobRequest&) { s.doImageResize = 1, s.imageWidth = -5; },
       JobCheck::Height, ""},
      {"missing font",
       [](Settings& s, JobRequest&) { s.doWatermark = WatermarkKind::Text, s.font = "No Such Font Anywhere"; },
       JobCheck::WatermarkFont, "No Such Font Anywhere"},
      {"no watermark picture", [](Settings& s, JobRequest&) { s.doWatermark = WatermarkKind::Image; },
       JobCheck::EmptyWatermarkImage, ""},
      {"missing watermark picture",
       [&](Settings& s, JobRequest&) { s.doWatermark = WatermarkKind::Image, s.image = missing; },
       JobCheck::WatermarkImage, missing},
      // The window's values come from its own controls: no range checks.
      {"colour values are not checked",
       [](Settings& s, JobRequest&) { s.doImageColorCorrection = 1, s.imageBrightness = -500, s.jpgQuality = 0; },
       JobCheck::Passed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The order counts: the defaults and FromWindow undo the case before, and only then does this
    // case make its change. Otherwise a watermark left switched on could fail a later case.
    ApplyDefaultSettings(settings, false, Edition{}, {});
    FromWindow();
    c.change(settings, request);
    const PreparedJob job = Prepare();
    EXPECT_EQ(job.failed, c.failed);
    EXPECT_EQ(job.subject, c.subject);
    // No listing was asked for, so even a failed check reports no line.
    EXPECT_TRUE(lines.empty());
  }
}

TEST_F(JobPreparation, CommandLineFoldersResolveAgainstTheBaseFolder) {
  const std::string picture = folder.Write("program/pics/a.bmp", "BM");
  // The upper-case extension still makes this a list file, and its content is not judged at this
  // point.
  const std::string list = folder.Write("list.LST", "x");
  struct Case {
    std::string input, output;
    JobCheck failed;
    InputKind kind;
    std::string path, outputFolder;
  };
  const std::string pics = folder / "program/pics/";
  // Relative paths start from program/, and "pics" and "./pics/" end up as the same path with one
  // closing slash. An empty output means the input folder, or the folder of the input file. A
  // relative path may not climb out with "..", while an absolute one may lie elsewhere, as out
  // does. Where the input folder is refused, the kind stays List and the path empty.
  const Case cases[] = {
      {"pics", "", JobCheck::Passed, InputKind::Folder, pics, pics},
      {"./pics/", folder / "out", JobCheck::Passed, InputKind::Folder, pics, folder / "out/"},
      {picture, "", JobCheck::Passed, InputKind::File, picture, pics},
      {list, "./pics", JobCheck::Passed, InputKind::ListFile, list, pics},
      {"../pics", "", JobCheck::InputFolderOutside, InputKind::List, "", ""},
      {"none", "", JobCheck::InputFolder, InputKind::List, "", ""},
      {folder / "program/pics/none.bmp", "", JobCheck::InputFile, InputKind::File, folder / "program/pics/none.bmp", ""},
      {"pics", "../out", JobCheck::OutputFolderOutside, InputKind::Folder, pics, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + " -> " + c.output);
    request.input = c.input, request.outputFolder = c.output;
    const PreparedJob job = Prepare();
    EXPECT_EQ(job.failed, c.failed);
    EXPECT_EQ(job.input.kind, c.kind);
    EXPECT_EQ(job.input.path, c.path);
    EXPECT_EQ(job.setup.outputFolder, c.outputFolder);
  }
}

// Both front ends make a missing output folder with the folders above it;
// a dry run only says it would, and a file in its place stays an error.
TEST_F(JobPreparation, AMissingOutputFolderIsMadeWithItsParents) {
  folder.Write("program/pics/a.bmp", "BM");
  // With a file of this name in place, neither a folder called taken nor one below it can be made.
  folder.Write("taken", "x");
  struct Case {
    const char* name;
    JobOrigin origin;
    std::string output;
    bool dryRun;
    JobCheck failed;
    std::string made;
  };
  const Case cases[] = {
      {"console, relative", JobOrigin::CommandLine, "new/deeper", false, JobCheck::Passed,
       folder / "program/new/deeper/"},
      {"window", JobOrigin::Window, folder / "w/x", false, JobCheck::Passed, folder / "w/x/"},
      {"existing", JobOrigin::CommandLine, folder / "out", false, JobCheck::Passed, ""},
      {"dry run", JobOrigin::CommandLine, folder / "dry/x", true, JobCheck::Passed, folder / "dry/x/"},
      {"a file stands there", JobOrigin::CommandLine, folder / "taken", false, JobCheck::OutputFolder, ""},
      {"below a file", JobOrigin::Window, folder / "taken/x", false, JobCheck::OutputFolder, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    request.origin = c.origin, request.input = "pics", request.outputFolder = c.output, request.dryRun = c.dryRun;
    // The window cases need a listed file, or they would end at the empty list before the output
    // folder is looked at.
    request.listedFiles = 1;
    const PreparedJob job = Prepare();
    EXPECT_EQ(job.failed, c.failed);
    EXPECT_EQ(job.madeOutputFolder, c.made);
    // A dry run also names the folder it would make, so the disk itself is asked: the folder must
    // be there after a real run and absent after a dry one. An empty name is no folder, which
    // covers the existing and the failed cases.
    EXPECT_EQ(IsFolder(c.made), !c.made.empty() && !c.dryRun);
  }
  // The parent must not be left behind by the dry run either.
  EXPECT_FALSE(IsFolder(folder / "dry"));
}

TEST_F(JobPreparation, SetupOfTheConversion) {
  request.input = "pics";
  PreparedJob job = Prepare();
  ASSERT_TRUE(job.Ready());
  EXPECT_EQ(job.setup.conversion, "jpg");
  EXPECT_EQ(job.setup.formatNumber, FIF_JPEG);
  // The default jpgBpp is 0, as the debug listing shows, and leaves the depth to be chosen
  // automatically; the 8 set further down fixes it.
  EXPECT_TRUE(job.setup.autoBitDepth);
  // The flags are reached in two ways, from the options stored in the job and straight from the
  // settings, and both must agree.
  EXPECT_EQ(JpegSaveFlags(job.setup.save.jpeg), SaveOptionsFor(settings, "jpg").freeImageFlags);
  // A font is loaded only when a text watermark asks for one.
  EXPECT_EQ(job.setup.watermarkFont, nullptr);

  settings.jpgBpp = 8;
  // The font is looked up during preparation, so this part needs DejaVu Sans on the machine that
  // runs the test.
  settings.doWatermark = WatermarkKind::Text, settings.font = "DejaVu Sans";
  job = Prepare();
  ASSERT_TRUE(job.Ready());
  EXPECT_FALSE(job.setup.autoBitDepth);
  EXPECT_EQ(job.setup.bitDepth, 8);
  EXPECT_NE(job.setup.watermarkFont, nullptr);
  EXPECT_NE(job.setup.watermarkCache, nullptr);

  settings.jpgBpp = 16;
  job = Prepare();
  EXPECT_EQ(job.failed, JobCheck::BitDepth);
  // The subject is the format whose depth was refused, not the depth.
  EXPECT_EQ(job.subject, "jpg");
}

TEST_F(JobPreparation, DebugListingNamesEveryValueInOrder) {
  request.input = "pics", request.outputFolder = folder / "out", request.debug = true;
  settings.doImageResize = 1, settings.imageWidth = 50, settings.imageWidthUnit = SizeUnit::Percent;
  settings.imageHeight = -4;
  settings.doImageColorCorrection = 1, settings.imageGamma = 1.5f;
  settings.doImageDither = 1, settings.imageDitherAlgorithm = DitherAlgorithm::Cluster8;
  settings.doWatermark = WatermarkKind::Image, settings.image = folder / "mark.bmp";
  // The watermark picture has to exist, or the job would stop at its check and the rest of the
  // listing would be missing.
  ASSERT_TRUE(test::SavePicture(test::SolidPicture(4, 4, 24, {1, 2, 3}).get(), FIF_BMP, settings.image));
  // Only the horizontal offset is set; the 10 in the expected "-3/10" is the default of the
  // vertical one.
  settings.imageXOffset = -3, settings.imagePosition = static_cast<Position>(20);
  settings.fileTimestamp = TimestampKind::Custom, settings.customTimestamp = 1600000000;
  ASSERT_TRUE(Prepare().Ready());
  // Wording and order are both compared, so a line added or moved in the listing needs the same
  // change here. Input and output appear as the request gave them, without the base folder or the
  // closing slash that the setup gets.
  const std::vector<std::string> expected = {
      "Input: pics",
      "Output: " + (folder / "out"),
      "Conversion: jpg",
      "JPG BPP: 0",
      "JPG Quality: 95",
      "JPG Chroma Subsampling: none",
      "JPG Save As: standard",
      "Width: 50 percent",
      "Height: -4 pixels",
      "Keep Aspect Ratio: 0",
      "Image Resize Type: allimages",
      "Image Resize Algorithm: bicubic",
      "Flip Horizontal: 0",
      "Flip Vertical: 0",
      "Brightness: 0",
      "Contrast: 0",
      "Gamma: 1.50",
      "Invert: 0",
      "Greyscale: 0",
      "Image Dithering Algorithm: cluster8",
      "Frame: none",
      "Watermark: image",
      "Watermark image: " + settings.image,
      "Watermark greyscale: 0",
      "Watermark opacity: 255",
      "Watermark boundary: image",
      "Watermark position: ",  // a position of no name
      "Watermark offset (x/y): -3/10",
      "Watermark rotation: 0",
      "Watermark size/mode: fixed",
      "Filename Mask: %filename%.%ext%",
      "File Timestamp: custom",
      "Custom Timestamp: 1600000000",
      "Keep Subfolders: 1",
  };
  EXPECT_EQ(lines, expected);

  // A failed check follows the line of its value; nothing is listed after it.
  settings.imageContrast = 101;
  // Values of this request are held to their ranges, unlike those from the window, where a
  // brightness of -500 passes.
  EXPECT_EQ(Prepare().failed, JobCheck::Contrast);
  EXPECT_EQ(lines.back(), "Contrast: 101");
  request.debug = false;
  // The contrast is still out of range, so this also shows that a failing check reports nothing
  // once debug is off.
  Prepare();
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace quillmark
