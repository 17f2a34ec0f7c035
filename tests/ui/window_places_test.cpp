#include "ui/main/window_places.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

const Box kScreen{0, 0, 1280, 1024};
const Box kPreview{0, 0, 760, 460};

// The owner's Convert button, as the main window lays it out: 100 pixels
// square at the top of its right edge.
Box ConvertOf(const Box& owner) { return {owner.x + owner.width - 110, owner.y + 60, 100, 100}; }

TEST(WindowPlaces, ThePreviewStandsBesideTheMainWindowLeavingRoomForThePreferences) {
  const struct {
    Box owner;
    std::optional<Box> place;
    bool leavesConvert = true;
  } cases[] = {
      // Room on the right, narrowed to leave 620 pixels of the screen on
      // its left.
      {{40, 30, 510, 330}, Box{620, 30, 660, 460}},
      // Room on the left, 620 pixels left on its right.
      {{700, 100, 510, 330}, Box{0, 100, 660, 460}},
      // No side with the room: the edge of the side with more, where that
      // leaves the Convert button free...
      {{300, 900, 700, 330}, Box{0, 564, 660, 460}},
      // ...else the other edge: the right one would cover it.
      {{100, 150, 700, 500}, Box{0, 150, 660, 460}},
      {{10, 30, 1200, 900}, Box{0, 30, 660, 460}},
      // Neither leaves it free: the side with more room.
      {{40, 30, 670, 330}, Box{620, 30, 660, 460}, false},
  };
  for (const auto& [owner, place, leavesConvert] : cases) {
    EXPECT_EQ(PlaceBeside(owner, ConvertOf(owner), kScreen, kPreview, 620, 480), place) << owner.x << "," << owner.y;
    EXPECT_EQ(!Overlap(*place, ConvertOf(owner)), leavesConvert) << owner.x;
  }
  // A wide screen: beside the owner, room to spare.
  const Box wide{0, 0, 2560, 1440};
  EXPECT_EQ(PlaceBeside({40, 30, 510, 330}, {}, wide, kPreview, 620, 480), (Box{620, 30, 760, 460}));
  EXPECT_EQ(PlaceBeside({900, 30, 510, 330}, {}, wide, kPreview, 620, 480), (Box{1420, 30, 760, 460}));
  // A screen too small for both: no place beside.
  EXPECT_EQ(PlaceBeside({0, 0, 500, 300}, {}, {0, 0, 1024, 768}, kPreview, 620, 480), std::nullopt);
}

TEST(WindowPlaces, AWindowMovesClearOfAnotherWhereASideHasRoom) {
  const Box preview{560, 30, 660, 460};
  const struct {
    Box window, moved;
  } cases[] = {
      {{0, 20, 610, 400}, {0, 20, 610, 400}},      // clear already
      {{20, 20, 610, 400}, {20, 20, 610, 400}},    // no room on either side: stays
      {{500, 20, 300, 200}, {250, 20, 300, 200}},  // to the left, the side it stands more on
      {{900, 20, 300, 200}, {250, 20, 300, 200}},  // no room on the right: the left
  };
  for (const auto& [window, moved] : cases) EXPECT_EQ(MovedClearOf(window, preview, kScreen), moved) << window.x;
}

}  // namespace
}  // namespace quillmark
