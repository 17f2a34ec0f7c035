#pragma once

#include <string>
#include <vector>

// The edition: which input formats this build accepts and which output
// formats it offers. Element 0 of each list is the default.
namespace quillmark {

struct Edition {
  std::vector<std::string> inputFormats{"bmp"};
  std::vector<std::string> outputFormats{"jpg"};
};

}  // namespace quillmark
