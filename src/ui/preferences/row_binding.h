#pragma once

#include <wx/string.h>

#include <functional>
#include <optional>

#include "engine/settings/settings.h"
#include "ui/preferences/pages.h"
#include "ui/preferences/preference_row.h"
#include "ui/session.h"

class wxWindow;

// How each kind of row makes its controls, shows its setting and stores
// what the user picked: one entry per kind.
namespace quillmark {

inline constexpr int kControlX = 170;
inline constexpr int kRowWidth = 240;  // of a row's controls
inline constexpr int kIconSide = 16;

// Sizes the toolkit's controls need, measured when the window is built.
struct RowGrid {
  int pitch = 30;   // from one row to the next
  int height = 21;  // of a row's controls
  int spinWidth = 70;
  int buttonWidth = 22;  // of a "..." button
  int unitWidth = 70;    // of a unit list
};

// What the bindings work with; lives as long as the window's rows.
struct RowContext {
  WindowSession& session;
  Settings& settings;
  wxWindow& window;  // the preferences window: parent of the pickers' dialogs
  RowGrid grid;
  std::function<void(PreferenceRow&)> changed;                      // after every edit of the row
  std::function<PreferenceRow*(const FieldMember&)> findRow;        // another row, for pickers that set several
  // The window is going: what its controls tell on their way (a box that
  // loses the focus gives its typed value) changes nothing.
  bool ending = false;
};

struct RowBinding {
  RowKind kind;
  // Makes the row's controls at the height `top` of `parent`.
  void (*create)(PreferenceRow& row, wxWindow* parent, int top, RowContext& context);
  // Shows the setting.
  void (*fill)(PreferenceRow& row, RowContext& context);
  // Stores what the controls show.
  void (*store)(const PreferenceRow& row, Settings& settings);
  // Runs the row's "..." or swatch button; null for rows without one.
  void (*pick)(PreferenceRow& row, RowContext& context) = nullptr;
};

const RowBinding& BindingOf(RowKind kind);

// The seconds a date row's text names ("2031/02/03 10:05"), or nothing
// when it names no date the settings file can hold.
std::optional<int64_t> ReadDate(const wxString& text);

}  // namespace quillmark
