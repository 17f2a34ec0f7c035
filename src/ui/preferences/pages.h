#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "engine/settings/settings.h"

// What the preferences window shows: its nine pages, each a column of rows,
// and the panels some pages switch between. Every row names the setting it
// edits; the setting's range and values come from the settings table. The
// rules by which rows enable or show others stand beside them.
namespace quillmark {

enum class RowKind {
  Choice,        // drop-down of catalogue texts; stores the entry's index
  Language,      // the one language, always selected
  Theme,         // installed themes by display name; stores the theme key
  FormatChoice,  // the edition's formats with an icon; stores the extension
  BitDepth,      // "Auto" and the output format's depths
  Switch,
  Text,
  Number,  // digits only, then a unit list
  Slider,  // track bar and spin box over the setting's range
  Gamma,   // a slider in hundredths, the spin box showing two decimals
  Colour,  // swatch button and its hexadecimal text
  ColourList,
  Font,
  File,  // the watermark picture
  Date,
};

struct RowSpec {
  std::string_view labelKey;  // group Preferences
  RowKind kind;
  std::optional<FieldMember> field = {};  // the setting; none for a row that edits nothing
  // Choice: catalogue keys of the entries in index order; Number: of its
  // units.
  std::span<const std::string_view> entries = {};
  std::optional<FieldMember> unit = {};  // Number: the setting its unit list edits, if any
  std::optional<FieldMember> list = {};  // ColourList: the setting that lists its colours
};

// A format's options, or a part of a page shown or hidden as a whole.
struct PanelSpec {
  std::string_view name;  // the format's extension, or the sub-panel's name
  std::span<const RowSpec> rows;
};

enum class PageKind { Plain, Scrolled, InputFormats, OutputFormats, Panels };

struct PageSpec {
  std::string_view categoryKey;  // group Preferences
  std::string_view iconKey;      // of the theme's icons
  PageKind kind;
  std::span<const RowSpec> rows;      // on the page itself, above any panel
  // Format panels (an output format's panel starts with its bit-depth row,
  // which is not listed) or scrolled sub-panels.
  std::span<const PanelSpec> panels;
};

std::span<const PageSpec> PreferencePages();

enum class RowEffect { Enable, Show, ShowPanel };

// A row that enables or shows others, or a panel, depending on its value
// (a switch's 0 or 1, a list's selected index).
struct RowDependency {
  FieldMember controller;
  bool (*when)(int value);
  RowEffect effect;
  std::span<const FieldMember> rows = {};
  std::string_view panel = {};
};

std::span<const RowDependency> RowDependencies();

inline constexpr std::string_view kFrameSolidPanel = "solid";
inline constexpr std::string_view kWatermarkTextPanel = "text";
inline constexpr std::string_view kWatermarkImagePanel = "image";

}  // namespace quillmark
