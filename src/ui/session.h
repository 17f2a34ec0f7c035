#pragma once

#include <chrono>
#include <string>

#include "build_constants.h"
#include "engine/settings/edition.h"
#include "engine/formats/format_registry.h"
#include "engine/job/job.h"
#include "engine/job/progress.h"
#include "engine/settings/settings.h"
#include "resources/catalogue.h"
#include "resources/themes.h"
#include "ui/desktop_notification.h"
#include "ui/system_dialogs.h"

// What the windows of one window-mode run share: the records the program
// owns, and what the window mode loads at its start.
namespace quillmark {

// What the preferences window asks the main window to reload.
enum class UiReloadRequest { None, IconSize, Theme };

struct WindowSession {
  WindowSession(Settings& settings, JobState& job, const Edition& edition);

  Settings& settings;
  JobState& job;
  const Edition& edition;
  FormatRegistry registry;
  TextCatalogue catalogue;
  std::string settingsPath;  // where the settings are saved
  std::string themeFolder;
  InstalledThemes themes;
  ImageSets images;
  std::string outputFolder;  // the job's target folder
  std::string inputFile;     // the last input path used: where the file dialogs start
  ConversionProgress progress;  // of the import, export or conversion running
  PathChooser choosePaths = ShowPathDialog;
  ColourChooser chooseColour = ShowColourDialog;
  ExternalOpener openExternal = OpenExternal;
  Notifier notify = SendDesktopNotification;
  // A conversion that ends while no window of the program is active says
  // so on the desktop once it has run this long.
  std::chrono::milliseconds notifyAfter{5000};
  std::string updateAddress = build::kUpdateFile;  // the file that names the newest version
  bool screenshot = false;  // the sample window of the screenshot command

  std::string Text(std::string_view group, std::string_view key) const {
    return LookupText(catalogue, group, key);
  }
  // Opens the file or address with the desktop's program for it; when none
  // can be started, says so and where the file or page is, so that the user
  // can open it by hand.
  void Open(const std::string& target) const;
  // Fills the image sets: built-in pictures, then the theme `UI Theme` names.
  void LoadImages();
  // Replaces the selected sets from the theme, for the desktop's colours.
  void LoadThemes(ThemeSets which = {});
};

}  // namespace quillmark
