#pragma once

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/iconbndl.h>
#include <wx/image.h>

#include <string_view>

#include "resources/themes.h"

// The interface pictures as the toolkit's bitmaps.
namespace quillmark {

// The picture, scaled smoothly to `side` x `side` when a side is given and
// the picture has another size; an invalid bitmap for an empty picture.
wxBitmap ToBitmap(const Picture& picture, int side = 0);

// The set's picture of the key, as ToBitmap; invalid when the set has none.
wxBitmap SetBitmap(const ImageSet& set, std::string_view key, int side = 0);

// The icon of the key at `side` pixels with the theme's larger pictures of
// it up to twice that side, for the toolkit to show on screens scaled 1.5
// or 2 times instead of a stretched picture.
wxBitmapBundle IconBundle(const ImageSets& sets, const ImageSet& set, std::string_view key, int side);

// The icon of the key `side` pixels large on a screen scaled `scale` times,
// as one bitmap of the screen's pixels that knows its scale: the theme's
// picture of that many pixels where it has one, else the set's scaled
// smoothly. For controls that take one bitmap, which they would stretch.
wxBitmap ScaledIcon(const ImageSets& sets, const ImageSet& set, std::string_view key, int side, double scale);

// The program's icon at the sizes window managers ask for, as the desktop
// entry shows it: the built-in Convert picture.
wxIconBundle ProgramIcons();

}  // namespace quillmark
