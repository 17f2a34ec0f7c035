// The plugins of FreeImage whose libraries the Windows build does not
// have: each takes its place in the list of formats under its own name,
// and reads and writes nothing. And the start of the plugins, which a
// shared FreeImage does when it is loaded: this file is linked in with
// the list of plugins that names the absent ones.
#include "FreeImage.h"
#include "Plugin.h"

namespace {

template <const char* name>
const char* DLL_CALLCONV Format() {
  return name;
}

template <const char* name>
void Absent(Plugin* plugin, int) {
  plugin->format_proc = Format<name>;
}

constexpr char kTiff[] = "TIFF";
constexpr char kG3[] = "G3";
constexpr char kExr[] = "EXR";
constexpr char kJ2k[] = "J2K";
constexpr char kJp2[] = "JP2";
constexpr char kRaw[] = "RAW";
constexpr char kWebp[] = "WebP";
constexpr char kJxr[] = "JPEG-XR";

struct PluginsStarted {
  PluginsStarted() { FreeImage_Initialise(FALSE); }
};
const PluginsStarted kPluginsStarted;

}  // namespace

void DLL_CALLCONV InitTIFF(Plugin* plugin, int id) { Absent<kTiff>(plugin, id); }
void DLL_CALLCONV InitG3(Plugin* plugin, int id) { Absent<kG3>(plugin, id); }
void DLL_CALLCONV InitEXR(Plugin* plugin, int id) { Absent<kExr>(plugin, id); }
void DLL_CALLCONV InitJ2K(Plugin* plugin, int id) { Absent<kJ2k>(plugin, id); }
void DLL_CALLCONV InitJP2(Plugin* plugin, int id) { Absent<kJp2>(plugin, id); }
void DLL_CALLCONV InitRAW(Plugin* plugin, int id) { Absent<kRaw>(plugin, id); }
void DLL_CALLCONV InitWEBP(Plugin* plugin, int id) { Absent<kWebp>(plugin, id); }
void DLL_CALLCONV InitJXR(Plugin* plugin, int id) { Absent<kJxr>(plugin, id); }
