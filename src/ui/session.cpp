#include "ui/session.h"

#include "platform/paths.h"

namespace quillmark {

WindowSession::WindowSession(Settings& settings, JobState& job, const Edition& edition)
    : settings(settings),
      job(job),
      edition(edition),
      registry(BuildFormatRegistry()),
      catalogue(LoadTextCatalogue()),
      themeFolder(ThemeFolder(ProgramFolder())) {}

void WindowSession::LoadImages() {
  CreateBuiltinImages(images);
  themes = ScanThemes(themeFolder);
  LoadThemeImages(themeFolder, themes, settings, images);
}

}  // namespace quillmark
