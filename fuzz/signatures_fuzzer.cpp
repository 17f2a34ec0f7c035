// Identifies arbitrary bytes by their signature.
#include <cstddef>
#include <cstdint>

#include "engine/formats/signatures.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryFile file;
  quillmark::IdentifyFileType(file.Hold(data, size));
  return 0;
}
