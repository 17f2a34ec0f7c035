// Feeds argument vectors (NUL-separated parameters) to the option parser.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One empty parameter exists from the start, so back() is valid for the first byte. The bytes a,
  // NUL, b give two parameters; a trailing NUL adds an empty one.
  quillmark::Parameters parameters(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      parameters.emplace_back();
    } else {
      parameters.back() += static_cast<char>(data[i]);
    }
  }
  quillmark::Settings settings;
  quillmark::ApplyDefaultSettings(settings, true, quillmark::Edition{}, {});
  quillmark::JobRequest request;
  quillmark::ParseOptions(parameters, settings, request);
  return 0;
}
