/*
 * Opens the main window with a sample job, photographs it and saves the picture and a thumbnail as
 * JPEG files. The session is prepared first, since the window is opened from it; then the sample
 * is filled in, and a short event loop lets the window draw before it is copied. The web address
 * is drawn on the copy, not in the window, and the thumbnail is scaled from that signed copy.
 */
#include "ui/main/screenshots.h"

#include <wx/bmpcbox.h>
#include <wx/bmpbuttn.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/mstream.h>
#include <wx/timer.h>

#include <array>
#include <cmath>
#include <random>

#include "build_constants.h"
#include "platform/file_batch.h"
#include "platform/path_text.h"
#include "platform/paths.h"
#include "ui/bitmaps.h"
#include "ui/main/file_list.h"
#include "ui/main/main_window.h"
#include "ui/screen_copy.h"
#include "ui/wx_text.h"

namespace quillmark {
namespace {

// Paths as the system writes them.
#ifdef _WIN32
constexpr std::array<std::string_view, 7> kSampleNames = {
    "c:\\images\\pic0102.", "c:\\images\\picture_a.", "c:\\images\\picture_b.", "c:\\images\\quillworks.",
    "c:\\images\\layout-haus.", "c:\\images\\summer.", "c:\\images\\winter."};
constexpr std::string_view kSampleOutputFolder = "d:\\converted\\";
#else
// The names end in a dot because FillSample adds a format drawn from the edition as their
// extension.
constexpr std::array<std::string_view, 7> kSampleNames = {
    "/images/pic0102.", "/images/picture_a.", "/images/picture_b.", "/images/quillworks.",
    "/images/layout-haus.", "/images/summer.", "/images/winter."};
constexpr std::string_view kSampleOutputFolder = "/converted/";
#endif
const wxPoint kSamplePlace{400, 400};
const wxSize kSampleSize{510, 330};
// How long the window may draw before it is copied.
constexpr int kSettleMilliseconds = 500;
constexpr int kThumbnailWidth = 180;
constexpr int kJpegQuality = 90;

// The maker's web address in the lower right corner.
wxImage Signed(const wxImage& shot) {
  wxBitmap canvas(shot);
  {
    // A plain DC: GDI+ under Wine draws no text into a bitmap's DC, and
    // GTK's DCs draw smoothly already.
    wxMemoryDC dc(canvas);
    dc.SetFont(wxFont(wxFontInfo(8).FaceName("Tahoma").AntiAliased()));
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxString address = build::kWebSite;
    const wxSize text = dc.GetTextExtent(address);
    // Placed by the measured width, so the text ends 35 pixels from the right edge whatever its
    // length: 120 pixels of text on a shot 510 wide start at 355.
    dc.DrawText(address, shot.GetWidth() - text.x - 35, shot.GetHeight() - 26);
  }
  // The inner block has ended the DC by now, which releases the bitmap; it should not be read
  // while still selected into a DC.
  return canvas.ConvertToImage();
}

void SaveJpeg(wxImage image, const std::string& path) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler());
  image.SetOption(wxIMAGE_OPTION_QUALITY, kJpegQuality);
  // Encoded in memory first, so a picture that cannot be encoded leaves no file behind and an
  // existing one untouched.
  wxMemoryOutputStream stream;
  if (!image.SaveFile(stream, wxBITMAP_TYPE_JPEG)) return;
  std::string bytes(stream.GetLength(), '\0');
  stream.CopyTo(bytes.data(), bytes.size());
  WriteFileAtomically(path, bytes);
}

// The sample job: seven pictures, one output folder, the focus on Convert.
void FillSample(MainWindow& window, const WindowSession& session) {
  // The formats are drawn anew on each run, so the extensions in the list differ from one
  // screenshot to the next.
  std::mt19937 random{std::random_device{}()};
  const auto& formats = session.edition.inputFormats;
  // The bounds are inclusive. With no formats, size() - 1 would wrap round to a huge number, so
  // the range becomes 0 to 0 and the loop below draws nothing from it.
  std::uniform_int_distribution<size_t> draw(0, formats.empty() ? 0 : formats.size() - 1);
  std::vector<std::string> names;
  for (const std::string_view name : kSampleNames) {
    names.push_back(std::string(name) + (formats.empty() ? std::string() : formats[draw(random)]));
  }
  window.Rows().Append(names);
  window.Files()->Sync();
  // Counted from 0, so this is the sixth of the seven rows; it comes after Sync, once the list has
  // been told of the new names.
  window.Files()->EnsureVisible(5);
  wxBitmapComboBox* folders = window.OutputFolders();
  folders->Append(ToWx(kSampleOutputFolder), SetBitmap(session.images.iconsA, "FavFolder", 16));
  // The folder just appended is the last entry, whatever the box held before.
  folders->SetSelection(folders->GetCount() - 1);
  window.OutputFormats()->SetFocus();
  folders->SetFocus();
  // The last of the three calls decides where the focus rests.
  window.ConvertButton()->SetFocus();
}

// Lets the window draw itself for a moment, or until it is closed.
void Settle(MainWindow& window) {
  // A loop of its own handles the paint events here, inside the function, until the timer or a
  // closing of the window ends it.
  wxGUIEventLoop loop;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
  window.Bind(wxEVT_CLOSE_WINDOW, [&loop](wxCloseEvent&) { loop.Exit(); });
  timer.StartOnce(kSettleMilliseconds);
  loop.Run();
}

}  // namespace

// An empty name means the program's folder. The result ends in a separator, so file names can be
// appended directly; a folder that does not exist gives nothing and is not created.
std::optional<std::string> ScreenshotFolder(const std::string& given) {
  std::string folder = given.empty() ? ProgramFolder() : given;
  folder = WithSeparator(folder);
  if (!IsFolder(folder)) return std::nullopt;
  return folder;
}

// `folder` must end in a separator, as ScreenshotFolder returns it. Place and size go into the
// session's settings before the window opens and stay there afterwards.
void MakeScreenshots(WindowSession& session, const std::string& folder) {
  session.screenshot = true;
  session.settings.x = kSamplePlace.x;
  session.settings.y = kSamplePlace.y;
  session.settings.width = kSampleSize.x;
  session.settings.height = kSampleSize.y;
  session.LoadImages();
  MainWindow* window = MainWindow::Open(session);
  window->Raise();
  FillSample(*window, session);
  Settle(*window);
  const wxImage shot = CopyOfWindow(*window);
  window->Destroy();
  // Tested after Destroy, so the window goes away even when the copy failed, and before the height
  // is used as a divisor.
  if (!shot.IsOk()) return;
  const wxImage signedShot = Signed(shot);
  SaveJpeg(signedShot, folder + "quillmark1.jpg");
  const double aspect = static_cast<double>(shot.GetWidth()) / shot.GetHeight();
  // Keeps the proportions: a shot of 510 x 330 has an aspect of about 1.545, and 180 / 1.545
  // rounds to a height of 116.
  const int thumbnailHeight = static_cast<int>(std::lround(kThumbnailWidth / aspect));
  SaveJpeg(signedShot.Scale(kThumbnailWidth, thumbnailHeight, wxIMAGE_QUALITY_HIGH), folder + "quillmark1x.jpg");
}

}  // namespace quillmark
