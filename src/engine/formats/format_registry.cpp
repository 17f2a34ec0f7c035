/*
 * Turns two constant tables into maps keyed by extension and answers questions about formats from
 * them. BuildFormatRegistry comes first, and the registry it returns is passed to the lookups. An
 * edition picks input formats by group, and the accepted extensions then feed OpenFileFilter.
 * Depth lists stay text until BitDepths parses them for IsValidBitDepth and AutoBitDepth.
 */
#include "engine/formats/format_registry.h"

#include <algorithm>
#include <charconv>

#include "platform/text.h"

namespace quillmark {
namespace {

// Each row fills OutputFormat in the order of its fields. The depths must ascend, because
// AutoBitDepth takes the first that is large enough and falls back on the last.
const OutputFormat kOutputFormats[] = {
    {0, "bmp", "Windows or OS/2 Bitmap", "1,4,8,16,24,32"},
    {29, "exr", "ILM OpenEXR", "96"},
    {25, "gif", "Graphics Interchange Format", "8"},
    {26, "hdr", "High Dynamic Range Image", "96"},
    {1, "ico", "Windows Icon", "1,4,8,16,24,32"},
    {30, "j2k", "JPEG-2000 Codestream", "8,24,32,48"},
    {3, "jng", "JPEG Network Graphics", "24,32"},
    {31, "jp2", "JPEG-2000 File Format", "8,24,32,48"},
    {2, "jpg", "JPEG File Format", "8,24"},
    {36, "jxr", "JPEG XR Image Format", "1,8,16,24,32,48,96"},
    {7, "pbm", "Portable Bitmap", "1"},
    {32, "pfm", "Portable Floatmap", "96"},
    {11, "pgm", "Portable Greymap", "8"},
    {13, "png", "Portable Network Graphics", "1,4,8,24,32,48"},
    {14, "ppm", "Portable Pixelmap", "24,48"},
    {17, "tga", "Truevision Targa", "8,16,24,32"},
    {18, "tiff", "Tagged Image File Format", "1,4,8,24,32,48,96"},
    {19, "wbmp", "Wireless Bitmap", "1"},
    {35, "webp", "Google WebP Image Format", "24,32"},
    {23, "xpm", "X11 Pixmap Format", "24"},
};

// Rows may share a group while their descriptions differ: the group decides what an edition
// accepts, the description under which title the dialog shows it.
struct InputFormatRow {
  const char* group;
  const char* description;
  std::vector<const char*> extensions;  // in creation order
};

// The description is also the key by which OpenFileFilter gathers patterns, so two rows with the
// same one would become a single entry there. An extension stands in one row only, since it is the
// key of the input map.
const InputFormatRow kInputFormats[] = {
    {"bmp", "Windows or OS/2 Bitmap", {"bmp", "rle", "dib"}},
    {"dds", "DirectDraw Surface File", {"dds"}},
    {"emf", "Enhanced Metafile Format", {"emf", "emz"}},
    {"gif", "GIF File", {"gif"}},
    {"hdr", "High Dynamic Range File", {"hdr", "hdri"}},
    {"ico", "Windows Icon", {"ico"}},
    {"jpg", "JPEG File", {"jpg", "jpeg", "jpe", "jif"}},
    {"pcd", "Kodak PhotoCD File", {"pcd", "pcd1", "pcds", "ppcd"}},
    {"pcx", "ZSoft Paintbrush File", {"pcx"}},
    {"pic", "Macintosh PICT", {"pic", "pict", "pct"}},
    {"png", "Portable Network Graphics", {"png"}},
    {"psd", "Adobe Photoshop File", {"psd"}},
    {"tga", "Truevision Targa", {"tga", "targa"}},
    {"tiff", "Tagged Image File Format", {"tiff", "tif"}},
    {"wmf", "Windows Metafile Format", {"wmf", "wmz"}},
    {"wmf", "Aldus Placeable Metafile", {"apm"}},
    {"raw", "Camera RAW Image", {"raw", "raw1", "raw2"}},
    {"raw", "Hasselblad Camera RAW Image", {"3fr"}},
    {"raw", "Sony Camera RAW Image", {"arw", "sr2", "srf"}},
    {"raw", "Casio Camera RAW Image", {"bay"}},
    {"raw", "NuCore RAW Image", {"bmq"}},
    {"raw", "Phase One Camera RAW Image", {"cap", "iiq", "eip"}},
    {"raw", "Phantom RAW Image", {"cine"}},
    {"raw", "Canon Camera RAW Image", {"cr2", "crw"}},
    {"raw", "Capture Shop RAW Image", {"cs1"}},
    {"raw", "Kodak Camera RAW Image", {"dc2", "dcr", "drf", "dsc", "k25", "kc2", "kdc", "dcs"}},
    {"raw", "Adobe Digital Negative Image", {"dng"}},
    {"raw", "Epson Camera RAW Image", {"erf"}},
    {"raw", "Imacon Camera RAW Image", {"fff"}},
    {"raw", "Sinar RAW Image", {"ia", "sti"}},
    {"raw", "Minolta Camera RAW Image", {"mdc", "mrw"}},
    {"raw", "Mamiya Camera RAW Image", {"mef", "mos"}},
    {"raw", "Nikon Camera RAW Image", {"nef", "nrw"}},
    {"raw", "Olympus Camera RAW Image", {"orf"}},
    {"raw", "Pentax Camera RAW Image", {"pef", "ptx"}},
    {"raw", "Logitech Camera RAW Image", {"pxn"}},
    {"raw", "Apple Quicktake Camera RAW Image", {"qtk"}},
    {"raw", "Fuji Camera RAW Image", {"raf"}},
    {"raw", "Digital Foto Maker RAW Image", {"rdc"}},
    {"raw", "Panasonic Camera RAW Image", {"rw2"}},
    {"raw", "Rawzor Camera RAW Image", {"rwz"}},
    {"raw", "Sigma Camera RAW Image", {"x3f"}},
    {"raw", "ARRI RAW Image", {"ari"}},
    {"raw", "RED RAW Image", {"r3d"}},
    {"raw", "Leica Camera RAW Image", {"rwl"}},
};

}  // namespace

FormatRegistry BuildFormatRegistry() {
  FormatRegistry registry;
  for (const OutputFormat& format : kOutputFormats) {
    registry.outputFormats.Insert(format.extension, format);
  }
  // Flattens each row into one entry per extension: the first row gives "bmp", "rle" and "dib",
  // all with group "bmp" and the same description.
  for (const InputFormatRow& row : kInputFormats) {
    for (const char* extension : row.extensions) {
      registry.inputFormats.Insert(extension, {row.group, row.description});
    }
  }
  return registry;
}

std::vector<std::string> AcceptedInputExtensions(const FormatRegistry& registry,
                                                 const Edition& edition) {
  std::vector<std::string> accepted;
  // The edition's list is the outer loop, so its order leads the result. A group listed twice
  // gives its extensions twice; one that no format has adds nothing.
  for (const std::string& group : edition.inputFormats) {
    for (const auto& [extension, format] : registry.inputFormats) {
      if (format.group == group) accepted.push_back(extension);
    }
  }
  return accepted;
}

// Asks the edition's list alone, so a true answer does not show that the registry knows the
// extension.
bool IsOutputFormat(const Edition& edition, std::string_view extension) {
  return std::ranges::find(edition.outputFormats, extension) != edition.outputFormats.end();
}

std::vector<int> BitDepths(const FormatRegistry& registry, std::string_view extension) {
  std::vector<int> list;
  const OutputFormat* format = registry.outputFormats.Find(extension);
  if (!format) return list;
  for (const std::string_view element : SplitList(format->bitDepths)) {
    int depth = 0;
    // A piece that does not start with a number leaves depth at 0, which still goes into the list;
    // from_chars skips no leading spaces.
    std::from_chars(element.data(), element.data() + element.size(), depth);
    list.push_back(depth);
  }
  return list;
}

bool IsValidBitDepth(const FormatRegistry& registry, std::string_view extension, int bitDepth) {
  // Zero passes before the lookup, even for an unknown extension; any other depth fails there, as
  // its list is empty.
  if (bitDepth == 0) return true;
  const std::vector<int> depths = BitDepths(registry, extension);
  return std::ranges::find(depths, bitDepth) != depths.end();
}

std::string OpenFileFilter(const FormatRegistry& registry, const std::vector<std::string>& accepted,
                           std::string_view allSupportedTitle, std::string_view allFilesTitle) {
  std::string allPatterns;
  BucketMap<std::string> patternsByDescription;
  for (const std::string& extension : accepted) {
    const std::string pattern = "*." + extension;
    allPatterns += pattern + ";";
    const InputFormat* format = registry.inputFormats.Find(extension);
    // An extension the registry lacks stays in the pattern of all supported files but gets no
    // entry of its own.
    if (!format) continue;
    const std::string* current = patternsByDescription.Find(format->description);
    // Later patterns go in front: "bmp" followed by "dib" gives "*.dib;*.bmp". The joined string
    // is complete before Insert runs, so `current` is not used once the map changes.
    patternsByDescription.Insert(format->description, current ? pattern + ";" + *current : pattern);
  }
  // Drops the last ";". The test is needed because pop_back on an empty string is undefined.
  if (!allPatterns.empty()) allPatterns.pop_back();

  std::string filter = std::string(allSupportedTitle) + "|" + allPatterns + "|";
  // Entries follow the map's iteration order, not that of `accepted`. A "|" inside a title or
  // description would shift the pairs after it.
  for (const auto& [description, patterns] : patternsByDescription) {
    filter += description + "|" + patterns + "|";
  }
  return filter + std::string(allFilesTitle) + " (*.*)|*.*";
}

// For "png" a source of 16 bits gives 24, the first depth not below it, and one of 96 gives 48,
// the last in the list. An unknown extension gives 0, the value IsValidBitDepth accepts as Auto.
int AutoBitDepth(const FormatRegistry& registry, std::string_view extension, int sourceDepth) {
  const std::vector<int> depths = BitDepths(registry, extension);
  for (const int depth : depths) {
    if (depth >= sourceDepth) return depth;
  }
  return depths.empty() ? 0 : depths.back();
}

}  // namespace quillmark
