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
test::ProgramResult RunProgram(const std::vector<std::string>& arguments, const TempFolder& home,
                               const std::string& program = QUILLMARK_EXE) {
  const char* display = std::getenv("DISPLAY");
  return test::RunProgram(program, arguments, home,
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

// The build installed under the prefix, all of it or one component; true
// when the installation ran.
bool Install(const std::string& prefix, const std::string& component = {}) {
  const std::string install = std::string(QUILLMARK_CMAKE) + " --install " + QUILLMARK_BUILD + " --prefix " + prefix +
                              (component.empty() ? "" : " --component " + component) + " > /dev/null";
  return std::system(install.c_str()) == 0;
}

// Installed under a prefix, the program finds its modules, its theme and
// its manual there, and the desktop finds its entry, icon and man page.
TEST(InstalledProgram, RunsFromItsPrefix) {
  const TempFolder home;
  const std::string prefix = home / "prefix";
  ASSERT_TRUE(Install(prefix));
  for (const char* file : {"lib/quillmark/libquillmark-ui.so", "lib/quillmark/libquillmark-drawing.so",
                           "share/quillmark/gfx/handdrawn.zip", "share/doc/quillmark-cli/quillmark.html",
                           "share/man/man1/quillmark.1.gz", "share/applications/quillmark.desktop",
                           "share/icons/hicolor/64x64/apps/quillmark.png", "share/icons/hicolor/256x256/apps/quillmark.png",
                           "share/metainfo/example.quillworks.Quillmark.metainfo.xml",
                           "share/doc/quillmark-cli/examples/kubernetes-job.yaml",
                           "share/bash-completion/completions/quillmark"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/" + file)) << file;
  }
  const std::string program = prefix + "/bin/quillmark";
  std::filesystem::copy(std::string(QUILLMARK_SAMPLES), home / "in");
  std::filesystem::create_directories(home / "out");
  // A frame and a watermark need the drawing module from lib/quillmark/.
  const auto converted =
      RunProgram({"-q", "-i", home / "in", "-o", home / "out", "--fr-solid-left=4", "--wm-text=Q"}, home, program);
  EXPECT_EQ(converted.err, "");
  EXPECT_TRUE(std::filesystem::is_regular_file(home / "out/palette-8bit.jpg"));
  std::filesystem::create_directories(home / "shots");
  const auto shot = RunProgram({"-t", home / "shots"}, home, program);
  EXPECT_EQ(shot.err, "");
  EXPECT_TRUE(std::filesystem::is_regular_file(home / "shots/quillmark1.jpg"));
}

// The console's package alone (what a container installs): the program,
// its drawing module and its documents, no window module; it converts
// with a frame and a watermark.
TEST(InstalledProgram, TheConsoleComponentConvertsAlone) {
  const TempFolder home;
  const std::string prefix = home / "prefix";
  ASSERT_TRUE(Install(prefix, "cli"));
  EXPECT_FALSE(std::filesystem::exists(prefix + "/lib/quillmark/libquillmark-ui.so"));
  EXPECT_FALSE(std::filesystem::exists(prefix + "/share/applications"));
  EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/share/man/man1/quillmark.1.gz"));
  // The manual the man page names comes with the console.
  EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/share/doc/quillmark-cli/quillmark.html"));
  std::filesystem::copy(std::string(QUILLMARK_SAMPLES), home / "in");
  std::filesystem::create_directories(home / "out");
  const auto converted = RunProgram({"-q", "-i", home / "in", "-o", home / "out", "--fr-solid-left=4", "--wm-text=Q"},
                                    home, prefix + "/bin/quillmark");
  EXPECT_EQ(converted.err, "");
  EXPECT_TRUE(std::filesystem::is_regular_file(home / "out/palette-8bit.jpg"));
}

// On a small screen the sample window is photographed where it fits, so
// that no part of the picture is black; a screen too small for it gets
// nothing.
TEST(ScreenshotCommand, SmallScreensGetAWholeWindowOrNothing) {
  const struct {
    const char* screen;
    bool written;
  } cases[] = {{"700x520x24", true}, {"400x300x24", false}};
  for (const auto& c : cases) {
    const TempFolder home;
    std::filesystem::create_directories(home / "shots");
    const std::string script =
        std::string("Xvfb -displayfd 3 -screen 0 ") + c.screen + " -nolisten tcp 3>display 2>/dev/null & x=$!\n"
        "for i in $(seq 200); do [ -s display ] && break; sleep 0.05; done\n"
        // The screens' sizes are the desktop's at scale 1.
        "DISPLAY=:$(cat display) GDK_SCALE=1 \"" + QUILLMARK_EXE + "\" -t shots; kill $x; wait $x 2>/dev/null; true";
    RunProgram({"-c", script}, home, "/bin/sh");
    const std::string shot = home / "shots/quillmark1.jpg";
    ASSERT_EQ(std::filesystem::exists(shot), c.written) << c.screen;
    if (!c.written) continue;
    wxImage picture;
    ASSERT_TRUE(picture.LoadFile(shot, wxBITMAP_TYPE_JPEG));
    // The right and bottom edges show the window, not the black beyond the screen.
    const auto brightness = [&](int x, int y) {
      return picture.GetRed(x, y) + picture.GetGreen(x, y) + picture.GetBlue(x, y);
    };
    EXPECT_GT(brightness(picture.GetWidth() - 3, picture.GetHeight() / 2), 150) << c.screen;
    EXPECT_GT(brightness(picture.GetWidth() / 2, picture.GetHeight() - 3), 150) << c.screen;
  }
}

// SIGTERM, SIGINT and SIGHUP end the window mode as Exit does: the window
// closes and the settings are saved.
TEST(WindowMode, StopSignalsCloseTheWindowAndSaveTheSettings) {
  for (const char* signal : {"TERM", "INT", "HUP"}) {
    SCOPED_TRACE(signal);
    const TempFolder home;
    const std::string script = std::string("\"") + QUILLMARK_EXE + "\" & p=$!\n"
                               // Signalled once it watches for the signals: they are blocked then.
                               "for i in $(seq 400); do sleep 0.05\n"
                               "  b=$(awk '/SigBlk/ {print $2}' /proc/$p/status)\n"
                               "  [ $((0x$b & 0x4003)) -eq $((0x4003)) ] && break\n"
                               "done\n"
                               "kill -" + signal + " $p; wait $p; echo \"exit $?\"";
    const auto result = RunProgram({"-c", script}, home, "/bin/sh");
    EXPECT_EQ(result.out, "exit 0\n");
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(std::filesystem::is_regular_file(home / "config/Quillworks/quillmark/config.ini"));
  }
}

}  // namespace
}  // namespace quillmark
