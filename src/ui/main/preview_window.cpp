/*
 * Renders one file before and after the conversion on a worker thread and shows both pictures in
 * panes that share one zoom and offset. ShowFile numbers an order and leaves it in a single slot;
 * the worker takes it, renders it outside the lock and queues the result to the window's thread,
 * where Present checks it and fills the panes. The atomic wanted_ ties the two threads together: a
 * render goes on, and its result is shown, while its number is still the wanted one. Controls are
 * touched on the window's thread alone.
 */
#include "ui/main/preview_window.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/imagjpeg.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

#include "engine/formats/freeimage.h"
#include "ui/main/main_window.h"
#include "ui/main/window_places.h"
#include "ui/wx_text.h"

namespace quillmark {
namespace {

// Pictures larger than this on a side are shown scaled down; the sizes and
// bytes reported are the real ones.
constexpr unsigned kLargestShownSide = 2048;
// Used while the settings hold no place with a positive width and height.
const wxSize kFirstSize{760, 460};
// The narrowest first preview placed beside the main window, and the room
// it leaves on the screen for the preferences.
constexpr int kNarrowest = 480;
constexpr int kPreferencesRoom = 600 + 2 * kWindowGap;

// The picture as 8-bit RGB, top row first.
wxImage ShownImage(FIBITMAP* picture) {
  // An empty image stands for no picture, whether none was given or the conversion to 24 bits
  // failed; the panes then draw just their title.
  if (!picture) return {};
  const Bitmap colour(FreeImage_ConvertTo24Bits(picture));
  if (!colour) return {};
  const int w = static_cast<int>(FreeImage_GetWidth(colour.get()));
  const int h = static_cast<int>(FreeImage_GetHeight(colour.get()));
  // The pixels are left uncleared because the loop below writes all three bytes of each one.
  wxImage image(w, h, false);
  unsigned char* out = image.GetData();
  for (int y = 0; y < h; ++y) {
    const BYTE* row = FreeImage_GetScanLine(colour.get(), h - 1 - y);
    for (int x = 0; x < w; ++x, out += 3) {
      out[0] = row[x * 3 + FI_RGBA_RED];
      out[1] = row[x * 3 + FI_RGBA_GREEN];
      out[2] = row[x * 3 + FI_RGBA_BLUE];
    }
  }
  return image;
}

// The reason comes without a full stop, which is added here.
std::string FailureText(const std::string& reason) { return "This file would fail: " + reason + "."; }

// Puts commas between groups of three digits, working from the right so that positions still to
// come do not shift: 1234567 gets one at 4, then one at 1, giving 1,234,567. Three digits or fewer
// stay as they are.
std::string Count(uint64_t bytes) {
  std::string digits = std::to_string(bytes);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

}  // namespace

// One picture in its pane with a title: fitted, its proportions kept, or
// at its actual size.
class PicturePane : public wxWindow {
 public:
  // The view is held by reference and belongs to the window, so both panes read and move the same
  // offset; `moved` must therefore repaint both, not just the pane being dragged.
  PicturePane(wxWindow* parent, const wxString& title, PreviewView& view, std::function<void()> moved)
      : wxWindow(parent, wxID_ANY), title_(title), view_(view), moved_(std::move(moved)) {
    // wxAutoBufferedPaintDC requires this style; Paint clears the background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { Paint(); });
    // The fitted size and the centring depend on the whole pane, so a resize repaints all of it,
    // not just the newly exposed strip.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
      Refresh();
      event.Skip();
    });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) { grabbed_ = event.GetPosition(); });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
      if (!event.LeftIsDown()) return;
      // Each move pans by the distance since the previous event, which is why the grabbed point is
      // moved along afterwards.
      Pan(event.GetPosition() - grabbed_);
      grabbed_ = event.GetPosition();
    });
    Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& event) {
      // A usual wheel notch of 120 moves the pictures by 60 pixels; Shift turns a vertical wheel
      // sideways.
      const int step = event.GetWheelRotation() / 2;
      Pan(event.ShiftDown() || event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL ? wxPoint(step, 0)
                                                                                   : wxPoint(0, step));
    });
  }

  void SetPicture(const wxImage& picture) {
    picture_ = picture;
    // The cached fitted bitmap is matched by size alone in Paint, so without this reset a new
    // picture of the same fitted size would appear as the old one.
    fitted_ = wxBitmap();
    whole_ = picture.IsOk() ? wxBitmap(picture) : wxBitmap();
    Refresh();
  }

 private:
  void Pan(wxPoint by) {
    if (!view_.actualSize) return;
    view_.offset += by;
    moved_();
  }

  void Paint() {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetTextForeground(GetForegroundColour());
    const int titleHeight = dc.GetTextExtent(title_).y + 6;
    dc.DrawText(title_, 4, 2);
    const wxSize room = GetClientSize() - wxSize(0, titleHeight);
    if (!picture_.IsOk() || room.x <= 0 || room.y <= 0) return;
    if (view_.actualSize) {
      // The picture never leaves a gap at an edge it is larger than.
      const auto clamped = [](int offset, int picture, int pane) {
        // A smaller picture is centred, a larger one held between its two edges: 300 in a pane of
        // 800 sits at 250, while 2000 in 800 may lie from -1200 to 0. The clamping is done for the
        // drawing of each pane, as the pictures may differ in size.
        return picture <= pane ? (pane - picture) / 2 : std::clamp(offset, pane - picture, 0);
      };
      const wxPoint at(clamped(view_.offset.x, picture_.GetWidth(), room.x),
                       clamped(view_.offset.y, picture_.GetHeight(), room.y));
      // Keeps a picture moved upwards from being drawn over the title.
      dc.SetClippingRegion(0, titleHeight, room.x, room.y);
      dc.DrawBitmap(whole_, at.x, titleHeight + at.y);
      return;
    }
    // The limit of 1.0 keeps small pictures from being enlarged. A picture of 2000 x 1000 in a
    // room of 500 x 400 gets min(1, 0.25, 0.4) = 0.25 and is drawn at 500 x 250.
    const double scale = std::min({1.0, static_cast<double>(room.x) / picture_.GetWidth(),
                                   static_cast<double>(room.y) / picture_.GetHeight()});
    // A very long, thin picture could round down to a side of 0, which cannot be scaled to.
    const wxSize size(std::max(1, static_cast<int>(picture_.GetWidth() * scale)),
                      std::max(1, static_cast<int>(picture_.GetHeight() * scale)));
    // Scaling is repeated only when the fitted size changes, so ordinary repaints reuse the
    // bitmap.
    if (!fitted_.IsOk() || fitted_.GetSize() != size) {
      fitted_ = wxBitmap(picture_.Scale(size.x, size.y, wxIMAGE_QUALITY_BILINEAR));
    }
    dc.DrawBitmap(fitted_, (room.x - size.x) / 2, titleHeight + (room.y - size.y) / 2);
  }

  wxString title_;
  PreviewView& view_;
  std::function<void()> moved_;
  wxImage picture_;
  wxBitmap fitted_, whole_;
  wxPoint grabbed_;
};

// Beside the main window where the screen has the room, leaving room for
// the preferences beside it, so that an edit and its preview show together.
void PreviewWindow::PlaceBesideOwner(wxWindow* owner, const wxRect& avoid, wxSize size) {
  const wxRect screen = wxDisplay(owner).GetClientArea();
  const std::optional<Box> place = PlaceBeside(BoxOf(owner->GetRect()), BoxOf(avoid), BoxOf(screen),
                                               Box{0, 0, size.x, size.y}, kPreferencesRoom, kNarrowest);
  if (!place) {
    // With no room beside the owner, the window keeps its present size and is just centred.
    CentreOnParent();
    return;
  }
  SetSize(place->x, place->y, place->width, place->height);
}

// What the worker hands to the window's thread. ShowFile fills it by position, so the order of the
// first four fields matters; outputPath stays empty unless the file converts.
struct PreviewWindow::Rendered {
  uint64_t generation = 0;
  wxImage before, after;
  std::string information;
  std::string outputPath = {};  // of a file that would be converted
};

// Builds the controls, finds the window's place, binds the events and starts the worker last, when
// the members and the JPEG handler it relies on are ready.
PreviewWindow::PreviewWindow(wxWindow* owner, WindowSession& session, wxRect avoid)
    : wxFrame(owner, wxID_ANY, "Preview", wxDefaultPosition, kFirstSize,
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT),
      session_(session) {
  auto* surface = new wxPanel(this);
  const auto moved = [this] {
    beforePane_->Refresh();
    afterPane_->Refresh();
  };
  beforePane_ = new PicturePane(surface, "Before", view_, moved);
  afterPane_ = new PicturePane(surface, "After: as the conversion would write it", view_, moved);
  information_ = new wxStaticText(surface, wxID_ANY, wxEmptyString);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  const struct {
    const char* label;
    void (PreviewWindow::*act)();
  } actions[] = {{"&Side by Side or One (T)", &PreviewWindow::ToggleLayout},
                 {"&Before or After (Space)", &PreviewWindow::SwitchPicture},
                 {"&Fit or Actual Size (Z)", &PreviewWindow::ToggleZoom}};
  for (const auto& action : actions) {
    auto* button = new wxButton(surface, wxID_ANY, action.label);
    // The member pointer is captured by value, because the loop's variable is gone by the time a
    // button is pressed.
    button->Bind(wxEVT_BUTTON, [this, act = action.act](wxCommandEvent&) { (this->*act)(); });
    buttons->Add(button, 0, wxRIGHT, 5);
  }
  auto* pictures = new wxBoxSizer(wxHORIZONTAL);
  pictures->Add(beforePane_, 1, wxEXPAND | wxRIGHT, 5);
  pictures->Add(afterPane_, 1, wxEXPAND | wxLEFT, 5);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(buttons, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  column->Add(pictures, 1, wxEXPAND | wxALL, 10);
  column->Add(information_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  surface->SetSizer(column);
  const Settings& settings = session.settings;
  const wxRect saved(settings.previewX, settings.previewY, settings.previewWidth, settings.previewHeight);
  if (saved.width <= 0 || saved.height <= 0) {
    PlaceBesideOwner(owner, avoid, kFirstSize);
  } else {
    SetSize(saved);
    KeepWindowOnScreen(*this);
    // The main window may stand elsewhere now: a place that would cover
    // its Convert button is found anew, the size kept where there is room.
    if (GetRect().Intersects(avoid)) PlaceBesideOwner(owner, avoid, GetSize());
  }
  // The hook sees keys before the focused control does. Space is taken just while one picture
  // shows; side by side it is passed on, so that it still presses a focused button.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& key) {
    const int code = key.GetKeyCode();
    if (code == 'T') {
      ToggleLayout();
    } else if (code == WXK_SPACE && !sideBySide_) {
      SwitchPicture();
    } else if (code == 'Z') {
      ToggleZoom();
    } else {
      key.Skip();
    }
  });
  // Closing hides the window, which keeps its worker for the next time
  // and stops what it renders.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
    RecordPlace();
    // Orders are numbered from 1, so 0 matches none of them: the render under way is told to stop
    // and a result already queued is dropped.
    wanted_ = 0;
    Hide();
  });
  // Registered here, on the window's thread, for the worker to decode with.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
  worker_ = std::thread([this] { Work(); });
}

// The render is made unwanted first, so that the join is short. quit_ is set under the lock so
// that the worker cannot miss it between its test and its wait, and the join must come before the
// members the worker uses are destroyed.
PreviewWindow::~PreviewWindow() {
  wanted_ = 0;
  {
    const std::lock_guard<std::mutex> guard(lock_);
    quit_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

// Raising wanted_ outdates whatever is being rendered: if order 3 is under way when 4 arrives, 3
// is told to stop and Present would drop its result. An empty order takes a number too, and is
// presented at once without the worker.
void PreviewWindow::ShowFile(std::optional<PreviewOrder> order) {
  wanted_ = ++requested_;
  if (!order) {
    Present({requested_, {}, {}, "No file in the list."});
    return;
  }
  information_->SetLabel("Rendering " + ToWx(order->request.inputFile) + "...");
  {
    const std::lock_guard<std::mutex> guard(lock_);
    // The slot holds one order, so an older one that has not started is replaced.
    pending_.emplace(requested_, std::move(*order));
  }
  wake_.notify_one();
}

void PreviewWindow::ToggleLayout() {
  sideBySide_ = !sideBySide_;
  ShowPanes();
}

void PreviewWindow::SwitchPicture() {
  // Side by side both pictures are visible already, so there is nothing to switch.
  if (sideBySide_) return;
  showingAfter_ = !showingAfter_;
  ShowPanes();
}

void PreviewWindow::ToggleZoom() {
  view_.actualSize = !view_.actualSize;
  // Either change of zoom starts again from the top-left corner, dropping the earlier panning.
  view_.offset = {};
  beforePane_->Refresh();
  afterPane_->Refresh();
}

void PreviewWindow::ShowPanes() {
  beforePane_->Show(sideBySide_ || !showingAfter_);
  afterPane_->Show(sideBySide_ || showingAfter_);
  // The layout must be redone for a lone pane to take over the room of the hidden one.
  beforePane_->GetParent()->Layout();
}

void PreviewWindow::RecordPlace() {
  // The rectangle of a minimised or maximised window is not its normal place, so the last one
  // recorded is kept.
  if (IsIconized() || IsMaximized()) return;
  Settings& settings = session_.settings;
  const wxRect place = GetRect();
  settings.previewX = place.x;
  settings.previewY = place.y;
  settings.previewWidth = place.width;
  settings.previewHeight = place.height;
}

std::string PreviewWindow::Information() const { return FromWx(information_->GetLabel()); }

// The worker's loop. The lock is held just while an order is taken, so ShowFile does not wait for
// a render; quitting is tested first, so an order still pending at the end is not begun.
void PreviewWindow::Work() {
  while (true) {
    std::pair<uint64_t, PreviewOrder> order;
    {
      std::unique_lock<std::mutex> guard(lock_);
      wake_.wait(guard, [this] { return quit_ || pending_; });
      if (quit_) return;
      order = std::move(*pending_);
      pending_.reset();
    }
    Rendered rendered = Render(order.second, order.first);
    // Runs Present on the window's thread, since controls may not be touched from this one.
    CallAfter([this, rendered = std::move(rendered)]() mutable { Present(std::move(rendered)); });
  }
}

// Runs on the worker with the order's own copy of the settings. The source picture is kept in all
// three outcomes; the picture after, the output path and the sizes are filled in just for a file
// that converts.
PreviewWindow::Rendered PreviewWindow::Render(const PreviewOrder& order, uint64_t generation) const {
  Rendered rendered;
  rendered.generation = generation;
  PreviewRequest request = order.request;
  request.largestSide = kLargestShownSide;
  request.wanted = [this, generation] { return wanted_ == generation; };
  const PreviewResult result = PreviewConversion(order.settings, session_.registry, session_.edition, request);
  rendered.before = ShownImage(result.source.get());
  if (result.failedCheck != JobCheck::Passed) {
    rendered.information = "The conversion would not start: " +
                           JobCheckText(session_, result.failedCheck, result.checkSubject);
    return rendered;
  }
  if (!result.converts) {
    rendered.information = FailureText(result.error);
    return rendered;
  }
  rendered.outputPath = result.outputPath;
  rendered.after = ShownImage(result.after.get());
  const uint64_t bytes = result.outputBytes;
  char ratio[32];
  // The source's bytes over the output's: 6,000,000 to 500,000 gives 12.0. An output of no bytes
  // gives 0.0 instead of a division by zero.
  std::snprintf(ratio, sizeof ratio, "%.1f", bytes ? static_cast<double>(result.sourceBytes) / bytes : 0.0);
  rendered.information = "Output: " + result.outputName + "\n" + std::to_string(result.outputWidth) + " x " +
                         std::to_string(result.outputHeight) + " pixels, " + std::to_string(result.outputBitDepth) +
                         " bits, " + Count(bytes) + " bytes (the source: " + Count(result.sourceBytes) +
                         " bytes; compression " + ratio + ":1)";
  return rendered;
}

void PreviewWindow::Present(Rendered rendered) {
  // A result an older order gave is not shown: a newer one is coming, or
  // the window was closed.
  if (rendered.generation != wanted_) return;
  // The list is the window thread's: the output is checked against it
  // here, as a run checks it.
  const std::string problem = OutputNameProblem(JobSetup{}, session_.job.inputs, rendered.outputPath);
  if (!problem.empty()) {
    rendered.after = {};
    rendered.information = FailureText(problem);
  }
  // From here Busy is false, as the number shown equals the newest requested.
  shown_ = rendered.generation;
  before_ = std::move(rendered.before);
  after_ = std::move(rendered.after);
  beforePane_->SetPicture(before_);
  afterPane_->SetPicture(after_);
  information_->SetLabel(ToWx(rendered.information));
  information_->GetParent()->Layout();
}

}  // namespace quillmark
