// Console profiles from the window: a job designed here, with the preview,
// runs unchanged on the console and on a cluster (--profile with --shard).
#include <ctime>

#include "engine/settings/profile.h"
#include "platform/clock.h"
#include "platform/file_batch.h"
#include "platform/path_text.h"
#include "ui/main/main_window.h"
#include "ui/message_boxes.h"
#include "ui/wx_text.h"

namespace quillmark {
namespace {

constexpr std::string_view kProfileFilter = "Profiles (*.ini)|*.ini|All Files (*.*)|*.*";

// Export and import both take their baseline from here, so that a profile is written and read
// against the same console values, whatever the window's own settings are.
Settings ConsoleDefaults(const Edition& edition) {
  Settings settings;
  ApplyDefaultSettings(settings, true, edition, DesktopSize{});
  return settings;
}

std::string Today() {
  const std::tm local = LocalCalendar(std::time(nullptr));
  // Room for the ten characters of year, month and day with the closing null.
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// Each name is preceded by a line break, so the result goes straight after a heading: a and b give
// two new lines, and an empty list adds nothing.
std::string Lines(const auto& names) {
  std::string text;
  for (const auto& name : names) text += "\n" + std::string(name);
  return text;
}

// Exactly one takes the singular; 0 gives "0 settings".
std::string SettingsCount(size_t count) { return std::to_string(count) + (count == 1 ? " setting" : " settings"); }

// The keys a profile's import left out: names of no option a profile
// takes, and values their option does not take.
std::vector<std::string> LeftOut(const ProfileKeys& keys) {
  // Unknown names come first, then refused values, in both the status text and the warning.
  std::vector<std::string> left = keys.unknown;
  left.insert(left.end(), keys.refused.begin(), keys.refused.end());
  return left;
}

// What the status bar says of an imported profile.
std::string ImportedProfileStatus(const std::string& path, const ProfileKeys& keys) {
  // With three keys taken and two left out this reads "Profile job.ini: 3 settings taken, left
  // out: A, B"; the second part is missing when nothing was left out.
  std::string status = "Profile " + std::string(FileNamePart(path)) + ": " + SettingsCount(keys.taken) + " taken";
  const std::vector<std::string> left = LeftOut(keys);
  if (left.empty()) return status;
  status += ", left out: ";
  for (size_t i = 0; i < left.size(); ++i) status += (i == 0 ? "" : ", ") + left[i];
  return status;
}

}  // namespace

// Writes the current settings as a profile; cancelling the dialog or a failed write ends it early
// with the session unchanged.
void MainWindow::ExportSettingsAsProfile() {
  const std::optional<std::string> chosen =
      ChooseFileToWrite({PathDialogKind::SaveFile, "Export Settings as Profile", session_.settings.profilesFolder,
                         "profile.ini", std::string(kProfileFilter)},
                        ".ini");
  if (!chosen) return;
  const std::string& path = *chosen;
  const ExportedProfile profile = ExportCliProfile(session_.settings, ConsoleDefaults(session_.edition), Today());
  if (!WriteFileAtomically(path, profile.text)) {
    ShowError(session_.catalogue, "The profile could not be written to " + path + ".");
    return;
  }
  // Remembered only once the file is written, so a failed export does not change where the next
  // dialog opens.
  session_.settings.profilesFolder = FolderPart(path);
  SetStatusText(ToWx("Profile written to " + path + ": " + SettingsCount(profile.settings)));
  // The file stays in place in this case; the warning lists what a console run would do
  // differently from the window.
  if (!profile.unexpressed.empty()) {
    ShowWarning(session_.catalogue,
                "The profile was written, but the console cannot be given these settings as they stand; a run "
                "with the profile uses its defaults for them:\n" +
                    Lines(profile.unexpressed));
  }
}

// Reads the profile into a copy of the settings and swaps the copy in once it has proved usable,
// so that cancelling, an unreadable file or one without profile options changes nothing.
void MainWindow::ImportProfile() {
  const std::vector<std::string> chosen = session_.choosePaths(
      this, {PathDialogKind::OpenFile, "Import Profile", session_.settings.profilesFolder, {},
             std::string(kProfileFilter)});
  if (chosen.empty()) return;
  const std::string& path = chosen.front();
  // A copy of the current settings, which the import changes in place; the session's own are not
  // touched before the exchange below.
  Settings settings = session_.settings;
  const ImportedProfile imported = ImportCliProfile(path, ConsoleDefaults(session_.edition), settings);
  if (!imported.opened) {
    ShowError(session_.catalogue, "The profile " + path + " could not be read.");
    return;
  }
  // A file of another kind would otherwise reset the design to the
  // console's defaults.
  if (!imported.Carries()) {
    ShowWarning(session_.catalogue, "The file " + path +
                                        " holds no profile: no [CLI] group with an option a profile takes. "
                                        "Nothing was changed.");
    return;
  }
  // Set in the copy, because the exchange replaces the session's settings as a whole and would
  // lose a folder stored there beforehand.
  settings.profilesFolder = FolderPart(path);
  RememberForUndo(Undoable::Import);
  // One step puts the new settings in force and keeps the old ones for undo. The undo state and
  // the preview are updated after it, so that they see the imported settings.
  settingsBeforeImport_ = std::exchange(session_.settings, std::move(settings));
  UpdateUndo();
  UpdatePreview();
  const ProfileKeys& keys = imported.keys;
  SetStatusText(ToWx(ImportedProfileStatus(path, keys)));
  // Keys left out do not cancel the import: those taken are already in force when this warning
  // appears.
  if (!LeftOut(keys).empty()) {
    ShowWarning(session_.catalogue,
                "These keys of the profile were left out: their names are no option a profile takes, or their "
                "values none their option takes:\n" +
                    Lines(LeftOut(keys)));
  }
}

}  // namespace quillmark
