#include "ui/main/layout.h"

#include <algorithm>

namespace quillmark {
namespace {

constexpr int kMargin = 10;
constexpr int kRightColumn = 130;  // beside the list and the drop-downs
constexpr int kBelowFormat = 18;   // from the format drop-down to the bottom
constexpr int kLabelToDropDown = 15;
constexpr int kBetweenRows = 4;    // from the folder drop-down to the format label
constexpr int kListToLabel = 5;
constexpr int kButtonFromRight = 114;
constexpr int kConvertFromRight = 110;
constexpr int kConvertSide = 100;
constexpr int kBelowConvert = 4;

// A one-button toolbar centred on the height of its drop-down.
Box ButtonBeside(const Box& dropDown, int width, int side) {
  return {width - kButtonFromRight, dropDown.y + (dropDown.height - side) / 2, side, side};
}

}  // namespace

MainLayout LayoutMainWindow(int width, int height, const ControlHeights& heights) {
  const int labelStep = std::max(kLabelToDropDown, heights.label);
  const int dropDownWidth = width - kRightColumn;
  MainLayout layout;
  layout.container = {0, 0, width, height - kMargin};
  layout.formatDropDown = {kMargin, height - kBelowFormat - heights.dropDown, dropDownWidth, heights.dropDown};
  layout.formatLabel = {kMargin, layout.formatDropDown.y - labelStep, dropDownWidth, heights.label};
  layout.folderDropDown = {kMargin, layout.formatLabel.y - kBetweenRows - heights.dropDown, dropDownWidth,
                           heights.dropDown};
  layout.folderLabel = {kMargin, layout.folderDropDown.y - labelStep, dropDownWidth, heights.label};
  const int listHeight = std::max(0, layout.folderLabel.y - kListToLabel - kMargin);
  layout.fileList = {kMargin, kMargin, dropDownWidth, listHeight};
  layout.columnWidth = width - 160;
  layout.folderButton = ButtonBeside(layout.folderDropDown, width, heights.button);
  layout.formatButton = ButtonBeside(layout.formatDropDown, width, heights.button);
  layout.convertButton = {width - kConvertFromRight, kMargin, kConvertSide, kConvertSide};
  return layout;
}

int SmallestLayoutHeight(const ControlHeights& heights) {
  // The rows hang from the bottom edge: their distance from it is the same
  // at every height.
  constexpr int kAnyHeight = 1000;
  const MainLayout layout = LayoutMainWindow(0, kAnyHeight, heights);
  const int buttonFromBottom = kAnyHeight - layout.folderButton.y;
  return layout.convertButton.y + layout.convertButton.height + kBelowConvert + buttonFromBottom;
}

}  // namespace quillmark
