/*
 * Sets up what the windows of a run share, opens files and addresses for them, and fills their
 * image sets. The constructor keeps references to the caller's records, which must outlive the
 * session, and leaves the images empty until LoadImages runs.
 */
#include "ui/session.h"

#include <wx/settings.h>

#include "platform/paths.h"
#include "ui/message_boxes.h"

namespace quillmark {

WindowSession::WindowSession(Settings& settings, JobState& job, const Edition& edition)
    : settings(settings),
      job(job),
      edition(edition),
      registry(BuildFormatRegistry()),
      catalogue(LoadTextCatalogue()),
      themeFolder(ThemeFolder(ProgramFolder())) {}

void WindowSession::Open(const std::string& target) const {
  if (openExternal(target)) return;
  std::string text;
  if (target.starts_with("mailto:")) {
    // In "mailto:box?subject=Hi" the "?" stands at 10, so 3 characters are taken; without one,
    // npos - 7 still reaches past the end.
    const std::string address = target.substr(7, target.find('?') - 7);
    text = "No mail program could be started. Write to " + address + " by hand.";
  } else if (IsAddress(target)) {
    text = "No web browser could be started to open " + target + ". Open the page by hand.";
  } else {
    text = "No program could be started to open " + target + ". Open the file by hand.";
  }
  ShowWarning(catalogue, text + "\n\nThe desktop opens files and pages with xdg-open; a program for them is missing.");
}

void WindowSession::LoadImages() {
  CreateBuiltinImages(images);
  // LoadThemes reads `themes`, so the scan has to come first.
  themes = ScanThemes(themeFolder);
  LoadThemes();
}

void WindowSession::LoadThemes(ThemeSets which) {
  const bool dark = wxSystemSettings::GetAppearance().IsDark();
  LoadThemeImages(themeFolder, themes, settings, images, which, dark ? Backdrop::Dark : Backdrop::Light);
}

}  // namespace quillmark
