// Feeds arbitrary bytes as a theme archive: a theme is a file anyone can
// drop into the gfx folder. Every entry is read and decoded as the window
// mode would, and theme.cfg is searched for every key.
#include <cstddef>
#include <cstdint>
#include <string>

#include "resources/picture.h"
#include "resources/theme_archive.h"
#include "resources/themes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillmark;
  const auto archive = ThemeArchive::FromBytes(std::string(reinterpret_cast<const char*>(data), size));
  if (!archive) return 0;
  const std::string config = archive->Extract("theme.cfg").value_or("");
  for (const std::string_view key : kIconKeys) {
    const std::string value = ThemeConfigValue(config, "Icons", key);
    const std::optional<std::string> bytes = archive->Extract(value);
    if (bytes) DecodePng({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
  }
  ThemeConfigValue(config, "Theme", "Name");
  return 0;
}
