#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/formats/bitmap.h"

// A step of the chain that works on a picture too big to be held, band by
// band, though each of its rows needs rows around it or before it: it
// keeps what it still needs of the bands it was given and passes on the
// rows it can make, in the order the bands come.
namespace quillmark {

// The order a picture's bands come in.
enum class BandOrder { TopFirst, BottomFirst };

inline BandOrder Reversed(BandOrder order) {
  return order == BandOrder::TopFirst ? BandOrder::BottomFirst : BandOrder::TopFirst;
}

// Rows of a picture, the first of them row `top` of it (0 is its top row).
struct Band {
  Bitmap bitmap;
  int64_t top = 0;
};

// Where a stage's bands go; false ends the conversion.
using BandOut = std::function<bool(Band band)>;

class BandStage {
 public:
  virtual ~BandStage() = default;
  // The next band; false when the stage failed.
  virtual bool Take(Band band, const BandOut& out) = 0;
  // What is left once the last band was taken.
  virtual bool Finish(const BandOut& out) = 0;
};

}  // namespace quillmark
