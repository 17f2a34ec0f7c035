// Feeds arbitrary bytes to the list-file reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/job/input_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quillmark::ReadListLines(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
