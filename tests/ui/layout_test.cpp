#include "ui/main/layout.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

// With the heights of the Windows edition's controls the layout is that
// edition's: every distance measured from the bottom edge as it was.
TEST(LayoutMainWindow, MatchesTheWindowsEditionWithItsHeights) {
  for (const auto& [w, b] : {std::pair{510, 200}, std::pair{900, 640}}) {
    const MainLayout layout = LayoutMainWindow(w, b, ControlHeights{15, 21, 24});
    EXPECT_EQ(layout.container, (Box{0, 0, w, b - 10}));
    EXPECT_EQ(layout.fileList, (Box{10, 10, w - 130, b - 109}));
    EXPECT_EQ(layout.columnWidth, w - 160);
    EXPECT_EQ(layout.folderLabel.y, b - 94);
    EXPECT_EQ(layout.folderDropDown, (Box{10, b - 79, w - 130, 21}));
    EXPECT_EQ(layout.folderButton, (Box{w - 114, b - 80, 24, 24}));
    EXPECT_EQ(layout.formatLabel.y, b - 54);
    EXPECT_EQ(layout.formatDropDown, (Box{10, b - 39, w - 130, 21}));
    EXPECT_EQ(layout.formatButton, (Box{w - 114, b - 40, 24, 24}));
    EXPECT_EQ(layout.convertButton, (Box{w - 110, 10, 100, 100}));
  }
}

// Taller controls push the rows above them up; nothing overlaps, and a
// window too small for the list leaves it empty instead of negative.
TEST(LayoutMainWindow, MakesRoomForTallerControls) {
  const ControlHeights gtk{19, 34, 30};
  const MainLayout layout = LayoutMainWindow(510, 240, gtk);
  EXPECT_EQ(layout.formatDropDown.y + layout.formatDropDown.height, 240 - 18);
  const Box rows[] = {layout.fileList, layout.folderLabel, layout.folderDropDown, layout.formatLabel,
                      layout.formatDropDown};
  for (size_t i = 1; i < std::size(rows); ++i) {
    EXPECT_GE(rows[i].y, rows[i - 1].y + rows[i - 1].height) << "row " << i;
  }
  EXPECT_EQ(layout.folderButton.y + layout.folderButton.height / 2,
            layout.folderDropDown.y + layout.folderDropDown.height / 2);
  EXPECT_EQ(LayoutMainWindow(510, 60, gtk).fileList.height, 0);
}

}  // namespace
}  // namespace quillmark
