/*
 * Holds the fixed tables for the main menus, the list's context menu and the toolbar, and converts
 * between commands and window ids. Menu entries are constants placed into slot arrays, so an entry
 * used in two menus keeps the same text, picture and shortcut in both. The accessors return spans
 * over these constexpr arrays, which stay valid for the whole run.
 */
#include "ui/main/commands.h"

#include <wx/defs.h>

#include <algorithm>
#include <array>

namespace quillmark {
namespace {

// Starts above the ids wxWidgets reserves for itself, so a command cannot be mistaken for a stock
// id such as wxID_CANCEL.
constexpr int kFirstId = wxID_HIGHEST + 1;
// The upper bound of the check in CommandOfWindowId. A command whose value is greater than Undo's
// would get an id from WindowId but be refused on the way back, until this constant names it.
constexpr int kLastCommand = static_cast<int>(Command::Undo);

constexpr MenuCommand kNew{Command::New, "New", "New", "Ctrl+N"};
constexpr MenuCommand kExit{Command::Exit, "Exit", "Exit", "Alt+X"};
constexpr MenuCommand kAddFiles{Command::SelectInputFiles, "Select Input Files", "Add", ""};
constexpr MenuCommand kOutFolder{Command::SelectOutputFolder, "Select Output Folder", "OutFolder", ""};
constexpr MenuCommand kImport{Command::ImportInputFiles, "Import Input Files", "ImportFiles", ""};
constexpr MenuCommand kExport{Command::ExportInputFiles, "Export Input Files", "ExportFiles", ""};
// An entry with an empty second field gives its wording as the fifth value instead, as here and in
// the preview and profile entries.
constexpr MenuCommand kUndo{Command::Undo, {}, {}, "Ctrl+Z", "Undo Delete"};
constexpr MenuCommand kCopy{Command::Copy, "Copy", "Copy", "Ctrl+C"};
constexpr MenuCommand kDelete{Command::Delete, "Delete", "Delete", "Ctrl+Del"};
constexpr MenuCommand kSelectAll{Command::SelectAll, "Select All", "SelectAll", "Ctrl+A"};
constexpr MenuCommand kConvert{Command::Convert, "Convert", "Convert", "F5"};
constexpr MenuCommand kFinder{Command::CustomConverter, "Custom Converter", "CustomConverter", ""};
constexpr MenuCommand kPreferences{Command::Preferences, "Preferences", "Preferences", ""};
constexpr MenuCommand kOptions{Command::OutputOptions, "Output Format Options", "OutFormat", ""};
constexpr MenuCommand kPreview{Command::Preview, {}, "SelectAll", "F6", "Preview"};
constexpr MenuCommand kExportProfile{Command::ExportProfile, {}, "ExportFiles", "", "Export Settings as Profile..."};
constexpr MenuCommand kImportProfile{Command::ImportProfile, {}, "ImportFiles", "", "Import Profile..."};
constexpr MenuCommand kManual{Command::Manual, "Manual", "Help", "F1"};
constexpr MenuCommand kFeedback{Command::SendFeedback, "Send Feedback", "Email", ""};
constexpr MenuCommand kHomepage{Command::VisitHomepage, "Visit Homepage", "Web", ""};
constexpr MenuCommand kUpdates{Command::CheckForNewVersion, "Check For New Version", "Updates", ""};
constexpr MenuCommand kAbout{Command::About, "About", "About", ""};
constexpr MenuSlot kLine = std::nullopt;

// The count must match the slots listed. One too small does not compile, but one too large does:
// the remaining slots are then empty optionals, the same value as kLine.
constexpr std::array<MenuSlot, 9> kFileMenu = {kNew, kLine, kAddFiles, kOutFolder, kLine,
                                               kImport, kExport, kLine, kExit};
constexpr std::array<MenuSlot, 6> kEditMenu = {kUndo, kLine, kCopy, kDelete, kLine, kSelectAll};
constexpr std::array<MenuSlot, 4> kListMenu = {kCopy, kDelete, kLine, kSelectAll};
constexpr std::array<MenuSlot, 10> kConverterMenu = {kConvert,     kPreview, kLine, kFinder,        kLine,
                                                     kPreferences, kOptions, kLine, kExportProfile, kImportProfile};
constexpr std::array<MenuSlot, 7> kHelpMenu = {kManual, kLine, kFeedback, kHomepage, kUpdates, kLine, kAbout};

constexpr std::array<MenuDefinition, 4> kMenus = {{
    {"File", kFileMenu},
    {"Edit", kEditMenu},
    {"Converter", kConverterMenu},
    {"Help", kHelpMenu},
}};

constexpr ToolSlot kToolLine = std::nullopt;
// The strings stand in the opposite order to a MenuCommand: picture key first, then text, as "Add"
// and "Select Input Files" show.
constexpr std::array<ToolSlot, 12> kToolbar = {
    ToolCommand{Command::New, "New", "New"},
    ToolCommand{Command::SelectInputFiles, "Add", "Select Input Files"},
    ToolCommand{Command::SelectOutputFolder, "OutFolder", "Select Output Folder"},
    kToolLine,
    ToolCommand{Command::Preferences, "Preferences", "Preferences"},
    kToolLine,
    ToolCommand{Command::Convert, "Convert", "Convert"},
    kToolLine,
    ToolCommand{Command::Manual, "Help", "Manual"},
    ToolCommand{Command::SendFeedback, "Email", "Send Feedback"},
    ToolCommand{Command::VisitHomepage, "Web", "Visit Homepage"},
    ToolCommand{Command::CheckForNewVersion, "Updates", "Check For New Version"},
};

}  // namespace

int WindowId(Command command) { return kFirstId + static_cast<int>(command); }

std::optional<Command> CommandOfWindowId(int id) {
  // Ids outside the command range, such as stock ids, give nothing, so the cast below sees only
  // values from 0 to kLastCommand.
  if (id < kFirstId || id > kFirstId + kLastCommand) return std::nullopt;
  return static_cast<Command>(id - kFirstId);
}

std::span<const MenuDefinition> MainMenus() { return kMenus; }
std::span<const MenuSlot> ListContextMenu() { return kListMenu; }
std::span<const ToolSlot> MainToolbar() { return kToolbar; }

// Undo is not among them: it also brings back a profile's import, which
// has nothing to do with the list's focus.
bool IsListCommand(Command command) {
  // The same three commands that kListMenu offers; nothing links the two, so a change to one does
  // not reach the other.
  return command == Command::Copy || command == Command::Delete || command == Command::SelectAll;
}

}  // namespace quillmark
