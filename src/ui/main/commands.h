#pragma once

#include <optional>
#include <span>
#include <string_view>

// The commands of the main window, shared by its menus, toolbars and
// keyboard shortcuts, and the tables the menus and toolbar are built from.
namespace quillmark {

enum class Command {
  New = 0,
  Exit = 3,
  SelectInputFiles = 4,
  SelectOutputFolder = 7,
  OutputOptions = 8,
  ImportInputFiles = 9,
  ExportInputFiles = 10,
  Copy = 11,
  Delete = 12,
  SelectAll = 13,
  Convert = 14,
  CustomConverter = 16,
  Preferences = 17,
  Manual = 18,
  SendFeedback = 21,
  VisitHomepage = 22,
  CheckForNewVersion = 23,
  About = 24,
  Preview = 25,
  ExportProfile = 26,
  ImportProfile = 27,
  Undo = 28,
};

// The toolkit's identifier of a command, clear of the toolkit's own.
int WindowId(Command command);
std::optional<Command> CommandOfWindowId(int id);

// A menu entry: its text (group "Menu"), icon and shortcut.
struct MenuCommand {
  Command command;
  std::string_view textKey;  // empty for an entry of our own, which has `text`
  std::string_view iconKey;
  std::string_view shortcut;  // empty when none
  std::string_view text = {};
};

// The entries of one menu in order; nothing stands for a separator line.
using MenuSlot = std::optional<MenuCommand>;

struct MenuDefinition {
  std::string_view titleKey;
  std::span<const MenuSlot> slots;
};

std::span<const MenuDefinition> MainMenus();
std::span<const MenuSlot> ListContextMenu();

// A button of the main toolbar; nothing stands for a separator.
struct ToolCommand {
  Command command;
  std::string_view iconKey;
  std::string_view tooltipKey;
};
using ToolSlot = std::optional<ToolCommand>;

std::span<const ToolSlot> MainToolbar();

// Copy, Delete and Select All act on the file list only.
bool IsListCommand(Command command);

}  // namespace quillmark
