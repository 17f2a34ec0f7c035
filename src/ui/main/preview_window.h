#pragma once

#include <wx/frame.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/chain/preview.h"
#include "ui/session.h"

class wxStaticText;

// The Preview window: one file of the list before and after the whole
// chain, as the conversion would write it (the JPEG decoded), with the
// output's name and sizes. It renders on a worker thread of its own; a
// newer request supersedes one not yet started and stops one under way at
// its next band or step, and so do closing the window and ending the
// program. Nothing is written.
namespace quillmark {

class PicturePane;

// What both panes show of their pictures: fitted, or at actual size from
// the same place, which dragging or the wheel in either pane moves.
struct PreviewView {
  bool actualSize = false;
  wxPoint offset;  // of the pictures' top-left corner from the panes'
};

// What the window asks the worker for: one file with a copy of the settings.
struct PreviewOrder {
  Settings settings;
  PreviewRequest request;
};

class PreviewWindow : public wxFrame {
 public:
  // `avoid`: the owner's Convert button on the screen, which it leaves
  // free where the screen has the room.
  PreviewWindow(wxWindow* owner, WindowSession& session, wxRect avoid);
  ~PreviewWindow() override;

  // Shows the file of the order once rendered; the window says it is busy
  // meanwhile. Nothing (no file in the list) empties the window.
  void ShowFile(std::optional<PreviewOrder> order);

  // Keeps the window's place and size in the settings, for the next time.
  void RecordPlace();

  // The buttons, and the keys T, Space and Z.
  void ToggleLayout();
  void SwitchPicture();  // one at a time: before or after
  void ToggleZoom();
  bool SideBySide() const { return sideBySide_; }
  const PreviewView& View() const { return view_; }

  bool Busy() const { return shown_ != requested_; }
  const wxImage& Before() const { return before_; }
  const wxImage& After() const { return after_; }
  std::string Information() const;

 private:
  struct Rendered;

  // Beside the owner, `size` large where the screen has the room.
  void PlaceBesideOwner(wxWindow* owner, const wxRect& avoid, wxSize size);
  void Work();
  Rendered Render(const PreviewOrder& order, uint64_t generation) const;
  void Present(Rendered rendered);
  void ShowPanes();

  WindowSession& session_;
  PicturePane* beforePane_ = nullptr;
  PicturePane* afterPane_ = nullptr;
  wxStaticText* information_ = nullptr;
  wxImage before_, after_;
  PreviewView view_;
  bool sideBySide_ = true;
  bool showingAfter_ = true;
  uint64_t requested_ = 0;  // the newest order's number (window thread)
  uint64_t shown_ = 0;      // the number of the order shown

  // The number of the order whose picture the window still wants; 0 once
  // it is closed. Read by the worker as it renders.
  std::atomic<uint64_t> wanted_{0};
  std::mutex lock_;
  std::condition_variable wake_;
  std::optional<std::pair<uint64_t, PreviewOrder>> pending_;  // guarded by lock_
  bool quit_ = false;                                         // guarded by lock_
  std::thread worker_;
};

}  // namespace quillmark
