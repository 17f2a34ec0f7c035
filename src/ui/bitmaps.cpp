/*
 * Turns decoded RGBA pictures into wxWidgets bitmaps. SetBitmap looks up a key and hands its
 * picture to ToBitmap, and the remaining functions build on these two. A missing key or an empty
 * picture yields an invalid wxBitmap, which IconBundle and ScaledIcon detect with IsOk.
 */
#include "ui/bitmaps.h"

#include <wx/image.h>

#include <cstdlib>

namespace quillmark {

wxBitmap ToBitmap(const Picture& picture, int side) {
  if (picture.Empty()) return wxBitmap();
  const size_t pixels = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  // wxImage takes over buffers from malloc.
  auto* rgb = static_cast<unsigned char*>(std::malloc(pixels * 3));
  // The image made below owns both buffers and frees them, so only the failure path here may call
  // free.
  auto* alpha = static_cast<unsigned char*>(std::malloc(pixels));
  if (!rgb || !alpha) {
    std::free(rgb);
    std::free(alpha);
    return wxBitmap();
  }
  for (size_t i = 0; i < pixels; ++i) {
    rgb[i * 3] = picture.rgba[i * 4];
    rgb[i * 3 + 1] = picture.rgba[i * 4 + 1];
    rgb[i * 3 + 2] = picture.rgba[i * 4 + 2];
    alpha[i] = picture.rgba[i * 4 + 3];
  }
  wxImage image(picture.width, picture.height, rgb, alpha);
  if (side > 0 && (picture.width != side || picture.height != side)) {
    image.Rescale(side, side, wxIMAGE_QUALITY_HIGH);
  }
  return wxBitmap(image);
}

wxBitmap SetBitmap(const ImageSet& set, std::string_view key, int side) {
  const auto found = set.find(key);
  return found == set.end() ? wxBitmap() : ToBitmap(found->second, side);
}

wxBitmapBundle IconBundle(const ImageSets& sets, const ImageSet& set, std::string_view key, int side) {
  wxVector<wxBitmap> bitmaps;
  const wxBitmap base = SetBitmap(set, key, side);
  if (!base.IsOk()) return {};
  bitmaps.push_back(base);
  for (const auto& [size, sharper] : sets.sharperIcons) {
    // With side 16, sizes 24 and 32 join the bundle while 48 and 64 stay out.
    if (size <= side || size > 2 * side) continue;
    const auto found = sharper.find(key);
    // A theme can name a PNG of another size for this slot; such a picture is left out, not
    // rescaled.
    if (found != sharper.end() && found->second.width == size) bitmaps.push_back(ToBitmap(found->second));
  }
  return wxBitmapBundle::FromBitmaps(bitmaps);
}

wxBitmap ScaledIcon(const ImageSets& sets, const ImageSet& set, std::string_view key, int side, double scale) {
  // Rounds to the nearest pixel: 16 at scale 1.5 gives 24.5, cut to 24.
  const int pixels = static_cast<int>(side * scale + 0.5);
  if (pixels == side) return SetBitmap(set, key, side);
  wxBitmap bitmap;
  if (const auto sharper = sets.sharperIcons.find(pixels); sharper != sets.sharperIcons.end()) {
    bitmap = SetBitmap(sharper->second, key, pixels);
  }
  if (!bitmap.IsOk()) bitmap = SetBitmap(set, key, pixels);
  if (bitmap.IsOk()) bitmap.SetScaleFactor(scale);
  return bitmap;
}

wxIconBundle ProgramIcons() {
  // A fresh set keeps theme pictures out of the program's icon.
  ImageSets builtin;
  CreateBuiltinImages(builtin);
  wxIconBundle icons;
  for (const int side : {16, 24, 32, 48, 64}) {
    wxIcon icon;
    icon.CopyFromBitmap(SetBitmap(builtin.buttons, "Convert", side));
    icons.AddIcon(icon);
  }
  return icons;
}

}  // namespace quillmark
