// The window tests' helpers that ask Windows: what the screen shows, where
// the system's dialogs are, and a window of another thread.
#include <wx/msw/wrapwin.h>

#include <fcntl.h>
#include <io.h>
#include <pthread.h>

#include <cstdio>
#include <filesystem>
#include <future>

#include "ui/wx_text.h"
#include "ui/screen_copy.h"
#include "window_support.h"

namespace quillmark::test {

wxImage CaptureWindow(const wxWindow& window) { return CopyFromScreen(VisibleFrame(window)); }

wxRect SystemWindowPlace(const std::string& title) {
  const HWND window = FindWindowW(nullptr, ToWx(title).wc_str());
  RECT place{};
  if (!window || !GetWindowRect(window, &place)) return wxRect();
  return wxRect(wxPoint(place.left, place.top), wxPoint(place.right - 1, place.bottom - 1));
}

// A window of a thread of its own, which keeps it until told to end,
// brought to the front: the program's windows are then not active.
ForeignWindow::ForeignWindow() {
  std::promise<HWND> made;
  thread_ = std::thread([&made] {
    const HWND window = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"Foreign", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    made.set_value(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    DestroyWindow(window);
  });
  const HWND window = made.get_future().get();
  window_ = reinterpret_cast<std::uintptr_t>(window);
  SetForegroundWindow(window);
}

ForeignWindow::~ForeignWindow() {
  // The posix threads runtime of MinGW keeps the thread's Windows handle.
  PostThreadMessageW(GetThreadId(pthread_gethandle(thread_.native_handle())), WM_QUIT, 0, 0);
  thread_.join();
}

StandardErrorCapture::StandardErrorCapture() {
  static int captures = 0;
  path_ = (std::filesystem::temp_directory_path() /
           ("quillmark-stderr-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++captures)))
              .string();
  std::fflush(stderr);
  const int file = _open(path_.c_str(), _O_CREAT | _O_TRUNC | _O_WRONLY | _O_BINARY, 0600);
  saved_ = _dup(2);
  _dup2(file, 2);
  _close(file);
}

StandardErrorCapture::~StandardErrorCapture() {
  std::fflush(stderr);
  _dup2(saved_, 2);
  _close(saved_);
  std::remove(path_.c_str());
}

}  // namespace quillmark::test
