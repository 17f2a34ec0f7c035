#include "ui/main/window_places.h"

#include <algorithm>
#include <array>

namespace quillmark {
namespace {

int Right(const Box& box) { return box.x + box.width; }
int Bottom(const Box& box) { return box.y + box.height; }

}  // namespace

bool Overlap(const Box& a, const Box& b) {
  return a.x < Right(b) && b.x < Right(a) && a.y < Bottom(b) && b.y < Bottom(a);
}

std::optional<Box> PlaceBeside(const Box& owner, const Box& avoid, const Box& screen, Box wanted, int kept,
                               int narrowest) {
  wanted.width = std::min(wanted.width, screen.width - kept);
  if (wanted.width < narrowest) return std::nullopt;
  wanted.height = std::min(wanted.height, screen.height);
  const int rightRoom = Right(screen) - Right(owner) - kWindowGap;
  const int leftRoom = owner.x - kWindowGap - screen.x;
  // Beside the owner, but far enough toward the edge to leave `kept` on
  // the other side.
  wanted.y = std::clamp(owner.y, screen.y, Bottom(screen) - wanted.height);
  if (rightRoom >= wanted.width) {
    wanted.x = std::max(Right(owner) + kWindowGap, screen.x + kept);
    return wanted;
  }
  if (leftRoom >= wanted.width) {
    wanted.x = std::min(owner.x - kWindowGap - wanted.width, Right(screen) - kept - wanted.width);
    return wanted;
  }
  // Over the owner, then, but not over its Convert button where an edge
  // of the screen leaves it free.
  const int rightEdge = Right(screen) - wanted.width;
  const std::array<int, 2> edges = rightRoom >= leftRoom ? std::array{rightEdge, screen.x}
                                                         : std::array{screen.x, rightEdge};
  wanted.x = edges[0];
  for (const int x : edges) {
    Box tried = wanted;
    tried.x = x;
    if (!Overlap(tried, avoid)) return tried;
  }
  return wanted;
}

Box MovedClearOf(Box window, const Box& avoid, const Box& screen) {
  if (!Overlap(window, avoid)) return window;
  const int left = avoid.x - kWindowGap - window.width;
  const int right = Right(avoid) + kWindowGap;
  // The side the window stands more on, when both have room.
  const bool rightFirst = window.x + window.width / 2 > avoid.x + avoid.width / 2;
  const std::array<int, 2> tried = rightFirst ? std::array{right, left} : std::array{left, right};
  for (const int x : tried) {
    if (x >= screen.x && x + window.width <= Right(screen)) {
      window.x = x;
      return window;
    }
  }
  return window;
}

}  // namespace quillmark
