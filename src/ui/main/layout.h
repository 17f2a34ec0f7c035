#pragma once

// Where the controls of the main window go for a size of its client area
// (between the toolbar and the status bar). The controls keep their order
// and their distances from the bottom edge as a window of the Windows
// edition has them; where a control here needs more height than there,
// the controls above it move up by the difference.
namespace quillmark {

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Box&) const = default;
};

// The heights the toolkit needs: a label, a drop-down, and the side of a
// one-button toolbar.
struct ControlHeights {
  int label = 15;
  int dropDown = 21;
  int button = 24;
};

struct MainLayout {
  Box container;
  Box fileList;
  int columnWidth = 0;
  Box folderLabel, folderDropDown, folderButton;
  Box formatLabel, formatDropDown, formatButton;
  Box convertButton;
};

MainLayout LayoutMainWindow(int width, int height, const ControlHeights& heights);

// The smallest client height at which the Convert button stays clear of
// the buttons beside the drop-downs.
int SmallestLayoutHeight(const ControlHeights& heights);

}  // namespace quillmark
