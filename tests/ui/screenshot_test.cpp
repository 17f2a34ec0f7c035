// The screenshot command and the window mode's start, run as the program.
#include <wx/image.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace quillmark {
namespace {

using test::TempFolder;

// The program on the tests' display.
test::ProgramResult RunProgram(const std::vector<std::string>& arguments, const TempFolder& home) {
  const char* display = std::getenv("DISPLAY");
  return test::RunProgram(QUILLMARK_EXE, arguments, home,
                          {{"DISPLAY", display ? std::optional<std::string>(display) : std::nullopt}});
}

TEST(ScreenshotCommand, WritesTheWindowAndItsThumbnail) {
  const TempFolder home;
  const std::string folder = home / "shots";
  std::filesystem::create_directories(folder);
  const auto result = RunProgram({"-t", folder}, home);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "");

  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler());
  wxImage full, thumbnail;
  ASSERT_TRUE(full.LoadFile(folder + "/quillmark1.jpg", wxBITMAP_TYPE_JPEG));
  ASSERT_TRUE(thumbnail.LoadFile(folder + "/quillmark1x.jpg", wxBITMAP_TYPE_JPEG));
  EXPECT_GE(full.GetWidth(), 510);
  EXPECT_GE(full.GetHeight(), 330);
  EXPECT_EQ(thumbnail.GetWidth(), 180);
  EXPECT_EQ(thumbnail.GetHeight(), std::lround(180.0 * full.GetHeight() / full.GetWidth()));
  // The settings file of the user stays untouched by the sample window.
  EXPECT_FALSE(std::filesystem::exists(home / "config/Quillworks"));
}

TEST(ScreenshotCommand, AMissingFolderWritesNothing) {
  const TempFolder home;
  const auto result = RunProgram({"-t", home / "missing"}, home);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out + result.err, "");
  EXPECT_FALSE(std::filesystem::exists(home / "missing"));
}

}  // namespace
}  // namespace quillmark
